// Virtual units as HID interfaces: one SOCK_SEQPACKET connection per unit,
// opened once and shared by both of the link's handles.
#pragma once

#include <string>

#include "devicelink/transport/fd_platform.h"

namespace devicelink {

class socket_platform final : public fd_platform {
public:
    socket_platform() = default;

    std::vector<std::string> list_interfaces() override;
    int open(const std::string& path) override;
    int open_for_reading(const std::string& path) override;

private:
    bool gone_error(int error) const override;
    ssize_t send_report(int fd, std::span<const std::uint8_t> report) override;
    int receive(const open_interface& opened, std::span<std::uint8_t> buffer) override;
    ssize_t take_waiting(int fd, std::span<std::uint8_t> sink) override;
};

}  // namespace devicelink
