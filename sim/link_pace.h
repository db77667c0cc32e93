// The pace of a full-speed USB link, shared by every way zova3-sim serves the
// unit: one report per millisecond in each direction, and a reply no sooner
// than the frame after the report it answers.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>

#include "sim/unit.h"

namespace sim {

using link_clock = std::chrono::steady_clock;

// When the link may next carry a report each way.
struct link_timing {
    link_clock::time_point next_in{};
    link_clock::time_point next_out{};
};

// Waits for the next inbound frame of a paced link.
void take_inbound(const unit& u, link_timing& t);
// Waits until the next input report may go out on a paced link.
void wait_outbound(const unit& u, link_timing& t);
// After a busy unit (an erase) has read nothing for a while, the link starts
// afresh from now.
void after_busy(link_timing& t);
// Takes one output report in through a paced link: the unit reads it under
// lock, and a unit that became busy (an erase) reads nothing more until it is
// done, with lock released meanwhile so that others may look at it; whatever
// comes in the meantime waits where the transport holds it.
void receive_paced(unit& u, std::unique_lock<std::mutex>& lock, link_timing& t,
                   std::span<const std::uint8_t> output_report);

}  // namespace sim
