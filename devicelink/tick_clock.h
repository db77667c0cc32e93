// The tick clock: short pauses between device commands are counted in ticks of
// a timer, about 15 ms each, the period the unit has always been paced with.
#pragma once

#include <cstdint>

class QObject;
class QTimer;

namespace devicelink {

inline constexpr int default_tick_interval_ms = 15;

// 0 to 4095; advanced by one per tick, after 4095 comes 0. It is read only by
// wait_ticks, which resets it first; between waits it rests.
extern std::int16_t tick_count;

void tick();
// The timer that advances tick_count (a main window's Timer1), owned by parent.
// It runs only while a wait needs it, so that an idle program does not wake.
QTimer* start_tick_timer(QObject* parent);
// Sets tick_count to 0 and pumps window events until it reaches n, with the
// tick timer running. Blocks in the event loop between events instead of
// spinning. A wait started inside another one resets the count and so only
// lengthens the outer one.
void wait_ticks(int n);
// Pumps the events that are pending now, without waiting for more.
void pump_events();

// Test-only: a shorter tick, so suites do not spend their time waiting.
void set_tick_interval_for_tests(int ms);
int tick_interval_ms();

}  // namespace devicelink
