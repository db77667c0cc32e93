// Serving the virtual unit behind a USB HID gadget function (/dev/hidgN,
// set up by scripts/gadget.sh): the host's output reports come out of the
// function's node and the unit's input reports go into it, whence the host's
// usbhid takes them as from any HID device over a real or dummy USB port.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "sim/unit.h"

namespace sim {

// Opens the function's node for the unit's side; -1 (errno set) on failure.
int open_gadget(const std::string& path);
// Takes the host's output reports and gives back the unit's input reports
// until stop becomes true. The gadget's report descriptor numbers no reports,
// so the node carries 64 bytes a report without an ID; the unit sees report
// ID 0 in front, as a program's write carries it. When the gadget's
// controller leaves the configured state (the host's port switched off, the
// gadget unbound), the unit starts afresh as a bus-powered one would. The
// unit is touched only with guard held.
void serve_gadget(unit& u, int fd, const std::atomic<bool>& stop, std::mutex& guard);

}  // namespace sim
