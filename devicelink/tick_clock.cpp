/*
 * Holds the shared tick counter and passes each wait or pump request to the installed pump. By
 * default that is a pump that sleeps one interval per tick. tick() advances the count, wrapping to
 * 0 after 4095, and wait_ticks returns once the pump's ticks bring the count up to n.
 */
#include "devicelink/tick_clock.h"

#include <chrono>
#include <thread>

namespace devicelink {

std::int16_t tick_count = 0;

namespace {

int interval_ms = default_tick_interval_ms;

// A program with nothing else to run: the time passes in sleeps.
class sleeping_pump final : public event_pump {
public:
    void wait_ticks(int n) override
    {
        tick_count = 0;
        while (tick_count < n) {
            // Sleeping before each tick means wait_ticks(0) returns at once and wait_ticks(3)
            // sleeps three intervals, about 45 ms at the default.
            std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
            tick();
        }
    }
    void pump_events() override {}
};

sleeping_pump plain_pump;
event_pump* current_pump = &plain_pump;

}  // namespace

void tick()
{
    // The mask keeps the count within 0 to 4095: 4095 + 1 is 4096, which masks to 0, so a wait can
    // count to at most 4095.
    tick_count = static_cast<std::int16_t>((tick_count + 1) & 0xFFF);
}

void set_event_pump(event_pump* pump)
{
    // nullptr puts back the sleeping pump, so current_pump is never null.
    current_pump = pump != nullptr ? pump : &plain_pump;
}

void wait_ticks(int n)
{
    current_pump->wait_ticks(n);
}

void pump_events()
{
    current_pump->pump_events();
}

void set_tick_interval_for_tests(int ms)
{
    interval_ms = ms;
}

int tick_interval_ms()
{
    return interval_ms;
}

}  // namespace devicelink
