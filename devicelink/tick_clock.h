// The tick clock: short pauses between device commands are counted in ticks of
// a timer, about 15 ms each, the period the unit has always been paced with.
#pragma once

#include <cstdint>

namespace devicelink {

inline constexpr int default_tick_interval_ms = 15;

// 0 to 4095; advanced by one per tick, after 4095 comes 0. It is read only by
// wait_ticks, which resets it first; between waits it rests.
extern std::int16_t tick_count;

void tick();

// How a program passes the time while it waits: a windowed program keeps its
// windows alive, a browser page yields to the page. Each one advances
// tick_count with tick() every tick_interval_ms while a wait needs it, and
// blocks between ticks instead of spinning.
class event_pump {
public:
    virtual ~event_pump() = default;
    // Sets tick_count to 0 and returns once it has reached n. A wait started
    // inside another one resets the count and so only lengthens the outer one.
    virtual void wait_ticks(int n) = 0;
    // Runs the work that is pending now, without waiting for more.
    virtual void pump_events() = 0;
};

// Installs the program's pump; nullptr puts back the plain one, which sleeps
// tick by tick and has nothing else to run.
void set_event_pump(event_pump* pump);

void wait_ticks(int n);
void pump_events();

// Test-only: a shorter tick, so suites do not spend their time waiting.
void set_tick_interval_for_tests(int ms);
int tick_interval_ms();

}  // namespace devicelink
