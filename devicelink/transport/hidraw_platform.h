// HID interfaces through the kernel's hidraw nodes. Identifiers and report
// lengths come from sysfs, so that a node that is not a unit is never opened.
#pragma once

#include <string>

#include "devicelink/transport/fd_platform.h"

namespace devicelink {

class hidraw_platform final : public fd_platform {
public:
    // The roots are fixed on a running system; tests point them elsewhere.
    explicit hidraw_platform(std::string class_directory = "/sys/class/hidraw", std::string device_directory = "/dev");

    std::vector<std::string> list_interfaces() override;
    std::optional<interface_identity> identify(const std::string& path) override;
    int open(const std::string& path) override;
    int open_for_reading(const std::string& path) override;

private:
    int open_node(const std::string& path, bool for_reading);
    bool gone_error(int error) const override;
    ssize_t send_report(int fd, std::span<const std::uint8_t> report) override;
    int receive(const open_interface& opened, std::span<std::uint8_t> buffer) override;
    ssize_t take_waiting(int fd, std::span<std::uint8_t> sink) override;

    std::string class_directory_;
    std::string device_directory_;
};

// The hidraw nodes named in a directory (sysfs class or /dev), in numeric order
// (hidraw10 after hidraw9), as their bare names.
std::vector<std::string> list_hidraw_names(const std::string& directory);
// The device paths of the hidraw nodes of a device directory, in numeric order.
std::vector<std::string> list_hidraw_nodes(const std::string& directory = "/dev");
// Vendor and product from a HID device's uevent text (its HID_ID line).
std::optional<hid_attributes> parse_hid_uevent(const std::string& uevent);
// The serial number from the same text (its HID_UNIQ line); empty without one.
std::string parse_hid_uniq(const std::string& uevent);

}  // namespace devicelink
