// A platform that hands every call on to another. The decorators that watch or
// shape the traffic (zova3 -v, slow and timed links in tests and benchmarks)
// derive from it and override only what they change.
#pragma once

#include "devicelink/hid_platform.h"

namespace devicelink {

class forwarding_platform : public hid_platform {
public:
    explicit forwarding_platform(hid_platform& inner) : inner_(inner) {}

    std::vector<std::string> list_interfaces() override { return inner_.list_interfaces(); }
    std::optional<interface_identity> identify(const std::string& path) override { return inner_.identify(path); }
    int open(const std::string& path) override { return inner_.open(path); }
    int open_for_reading(const std::string& path) override { return inner_.open_for_reading(path); }
    bool get_attributes(int handle, hid_attributes& out) override { return inner_.get_attributes(handle, out); }
    bool get_report_lengths(int handle, report_lengths& out) override { return inner_.get_report_lengths(handle, out); }
    bool write(int handle, std::span<const std::uint8_t> report) override { return inner_.write(handle, report); }
    int read(int handle, std::span<std::uint8_t> buffer, int timeout_ms) override
    {
        return inner_.read(handle, buffer, timeout_ms);
    }
    void discard_pending(int handle) override { inner_.discard_pending(handle); }
    bool gone(int handle) override { return inner_.gone(handle); }
    void close(int handle) override { inner_.close(handle); }

protected:
    hid_platform& inner() { return inner_; }

private:
    hid_platform& inner_;
};

}  // namespace devicelink
