// The seam between the device link and whatever provides HID interfaces:
// Linux hidraw nodes and virtual units in production, scripted doubles in tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace devicelink {

struct hid_attributes {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::uint16_t version = 0;
};

struct report_lengths {
    std::uint16_t input = 0;   // report ID byte included
    std::uint16_t output = 0;  // report ID byte included
};

// What the system tells about an interface without opening it.
struct interface_identity {
    hid_attributes attributes;
    report_lengths lengths;  // 0 when not known without opening
    std::string serial;      // the serial number, when the system gives one
};

// open() refused by the system's access rules (as opposed to any other failure).
inline constexpr int open_denied = -2;

class hid_platform {
public:
    virtual ~hid_platform() = default;

    // Present interfaces, in the order discovery must try them.
    virtual std::vector<std::string> list_interfaces() = 0;
    // The identifiers of a listed interface, when the system gives them without
    // an open; discovery then never opens an interface that is not a unit.
    // Nothing when only opening it can tell.
    virtual std::optional<interface_identity> identify(const std::string& /*path*/) { return std::nullopt; }
    // A handle (>= 0); open_denied when access was refused; -1 on any other failure.
    virtual int open(const std::string& path) = 0;
    // A second handle on an interface that is open already, used for bounded reads.
    virtual int open_for_reading(const std::string& path) = 0;
    virtual bool get_attributes(int handle, hid_attributes& out) = 0;
    virtual bool get_report_lengths(int handle, report_lengths& out) = 0;
    // Sends one whole output report, report ID first. False only when the
    // interface is gone (unplugged, closed by the other side); other failures
    // are not the link's concern and count as sent.
    virtual bool write(int handle, std::span<const std::uint8_t> report) = 0;
    // Waits at most timeout_ms for one input report and puts it into buffer,
    // report ID first; returns the number of bytes stored, 0 when none came,
    // -1 when the interface is gone.
    virtual int read(int handle, std::span<std::uint8_t> buffer, int timeout_ms) = 0;
    // Drops input reports that are already waiting, without blocking.
    virtual void discard_pending(int handle) = 0;
    // Whether an open interface has gone (unplugged, or closed by the other
    // side) while nobody was reading or writing it; answers without waiting.
    virtual bool gone(int /*handle*/) { return false; }
    virtual void close(int handle) = 0;
};

}  // namespace devicelink
