// Virtual units as HID interfaces: one SOCK_SEQPACKET connection per unit,
// opened once and shared by both of the link's handles.
#pragma once

#include <map>
#include <string>

#include "devicelink/hid_platform.h"

namespace devicelink {

class socket_platform final : public hid_platform {
public:
    socket_platform() = default;
    ~socket_platform() override;
    socket_platform(const socket_platform&) = delete;
    socket_platform& operator=(const socket_platform&) = delete;

    std::vector<std::string> list_interfaces() override;
    int open(const std::string& path) override;
    int open_for_reading(const std::string& path) override;
    bool get_attributes(int handle, hid_attributes& out) override;
    bool get_report_lengths(int handle, report_lengths& out) override;
    bool write(int handle, std::span<const std::uint8_t> report) override;
    int read(int handle, std::span<std::uint8_t> buffer, int timeout_ms) override;
    void discard_pending(int handle) override;
    void close(int handle) override;

private:
    // One unit's socket, the values its greeting gave, the path open_for_reading matches against
    // and the number of handles still sharing it.
    struct connection {
        int fd = -1;
        hid_attributes attributes;
        report_lengths lengths;
        std::string path;
        int references = 1;
    };

    // Keyed by the handle that open returned; open_for_reading returns the same key.
    std::map<int, connection> connections_;
    // The next handle open gives, rising from 0.
    int next_handle_ = 0;
};

}  // namespace devicelink
