#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <vector>

#include "devicelink/qt/event_loop.h"
#include "devicelink/tick_clock.h"

namespace {

TEST(tick_clock, counts_in_twelve_bits_and_wraps_to_zero)
{
    devicelink::tick_count = 4094;
    devicelink::tick();
    EXPECT_EQ(devicelink::tick_count, 4095);
    devicelink::tick();
    EXPECT_EQ(devicelink::tick_count, 0);
}

TEST(tick_clock, production_tick_is_fifteen_milliseconds)
{
    EXPECT_EQ(devicelink::default_tick_interval_ms, 15);
}

TEST(tick_clock, the_timer_runs_only_while_a_wait_needs_it)
{
    QObject owner;
    QTimer* timer = devicelink::start_tick_timer(&owner);
    EXPECT_FALSE(timer->isActive()) << "an idle program would wake for nothing";
    std::vector<bool> active_in_handlers;
    int inner_count_after = -1;
    // A handler that runs inside the wait starts a wait of its own: it resets
    // the count, which only lengthens the outer wait.
    QTimer::singleShot(0, [&] {
        active_in_handlers.push_back(timer->isActive());
        devicelink::wait_ticks(2);
        inner_count_after = devicelink::tick_count;
        active_in_handlers.push_back(timer->isActive());
    });
    devicelink::tick_count = 100;  // reset by the wait
    devicelink::wait_ticks(3);
    EXPECT_EQ(active_in_handlers, (std::vector<bool>{true, true}));
    EXPECT_GE(inner_count_after, 2);
    const std::int16_t after = devicelink::tick_count;
    EXPECT_GE(after, 3);
    EXPECT_LT(after, 100);
    EXPECT_FALSE(timer->isActive());
    // Between waits the count rests where the last wait left it.
    QTest::qWait(20 * devicelink::tick_interval_ms());
    EXPECT_EQ(devicelink::tick_count, after);
}

TEST(tick_clock, a_wait_whose_window_goes_away_inside_it_still_ends)
{
    auto owner = std::make_unique<QObject>();
    devicelink::start_tick_timer(owner.get());
    QTimer::singleShot(0, [&] { owner.reset(); });
    devicelink::wait_ticks(3);
    EXPECT_EQ(owner, nullptr);
    EXPECT_GE(devicelink::tick_count, 3);
}

TEST(tick_clock, wait_without_a_main_window_timer_still_ends)
{
    devicelink::wait_ticks(2);
    EXPECT_GE(devicelink::tick_count, 2);
}

// A program without an event loop (the cores on their own) still waits its
// ticks, from a count reset first, and sleeps instead of spinning.
TEST(tick_clock, the_plain_pump_counts_its_ticks_without_an_event_loop)
{
    devicelink::set_event_pump(nullptr);
    bool handler_ran = false;
    QTimer::singleShot(0, [&] { handler_ran = true; });
    devicelink::tick_count = 100;
    const std::clock_t cpu_before = std::clock();
    devicelink::set_tick_interval_for_tests(20);
    devicelink::wait_ticks(5);
    devicelink::set_tick_interval_for_tests(1);
    const double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu_before) / CLOCKS_PER_SEC;
    devicelink::use_event_loop();
    EXPECT_EQ(devicelink::tick_count, 5);
    EXPECT_FALSE(handler_ran) << "the plain pump runs no Qt events";
    EXPECT_LT(cpu_ms, 50.0) << "100 ms of waiting should cost next to no processor time";
}

}  // namespace
