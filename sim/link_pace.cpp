/*
 * Paces a link at one report per millisecond each way by keeping, in link_timing, the earliest
 * time each direction may next carry a report; take_inbound and wait_outbound do nothing unless
 * the unit's link_pace option is set. Taking an input also pushes next_out a frame past it, so a
 * reply goes no sooner than the next frame.
 */
#include "sim/link_pace.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace sim {

namespace {

constexpr auto link_frame = std::chrono::milliseconds(1);

}  // namespace

void take_inbound(const unit& u, link_timing& t)
{
    if (!u.opt.link_pace) {
        return;
    }
    const link_clock::time_point now = link_clock::now();
    if (now < t.next_in) {
        std::this_thread::sleep_until(t.next_in);
    }
    // The report passes at now when the link was idle, else at the slot waited for: next_in at 10
    // ms and now at 9.4 ms sleeps to 10, then next_in and next_out become at least 11.
    const link_clock::time_point taken = std::max(now, t.next_in);
    t.next_in = taken + link_frame;
    t.next_out = std::max(t.next_out, taken + link_frame);
}

void wait_outbound(const unit& u, link_timing& t)
{
    if (!u.opt.link_pace) {
        return;
    }
    std::this_thread::sleep_until(t.next_out);
    // Counting from now when the sleep overran keeps a late reply from letting the following ones
    // go out in a burst.
    t.next_out = std::max(link_clock::now(), t.next_out) + link_frame;
}

void after_busy(link_timing& t)
{
    t.next_in = std::max(t.next_in, link_clock::now());
    t.next_out = std::max(t.next_out, link_clock::now());
}

void receive_paced(unit& u, std::unique_lock<std::mutex>& lock, link_timing& t,
                   std::span<const std::uint8_t> output_report)
{
    receive_output_report(u, output_report);
    // The exchange reads and clears busy together, so each busy spell is slept through once.
    if (const std::chrono::microseconds busy = std::exchange(u.busy, std::chrono::microseconds{0}); busy.count() > 0) {
        lock.unlock();
        std::this_thread::sleep_for(busy);
        lock.lock();
        after_busy(t);
    }
}

}  // namespace sim
