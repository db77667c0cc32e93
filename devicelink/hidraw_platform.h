// HID interfaces through the kernel's hidraw nodes. Identifiers and report
// lengths come from sysfs, so that a node that is not a unit is never opened.
#pragma once

#include <map>
#include <string>

#include "devicelink/hid_platform.h"

namespace devicelink {

class hidraw_platform final : public hid_platform {
public:
    // The roots are fixed on a running system; tests point them elsewhere.
    explicit hidraw_platform(std::string class_directory = "/sys/class/hidraw", std::string device_directory = "/dev");
    ~hidraw_platform() override;
    hidraw_platform(const hidraw_platform&) = delete;
    hidraw_platform& operator=(const hidraw_platform&) = delete;

    std::vector<std::string> list_interfaces() override;
    std::optional<interface_identity> identify(const std::string& path) override;
    int open(const std::string& path) override;
    int open_for_reading(const std::string& path) override;
    bool get_attributes(int handle, hid_attributes& out) override;
    bool get_report_lengths(int handle, report_lengths& out) override;
    bool write(int handle, std::span<const std::uint8_t> report) override;
    int read(int handle, std::span<std::uint8_t> buffer, int timeout_ms) override;
    void discard_pending(int handle) override;
    void close(int handle) override;

private:
    struct node {
        int fd = -1;
        bool numbered_reports = false;
        hid_attributes attributes;
        report_lengths lengths;
    };
    int open_node(const std::string& path, bool for_reading);

    std::string class_directory_;
    std::string device_directory_;
    std::map<int, node> nodes_;
    int next_handle_ = 0;
};

// The hidraw nodes named in a directory (sysfs class or /dev), in numeric order
// (hidraw10 after hidraw9), as their bare names.
std::vector<std::string> list_hidraw_names(const std::string& directory);
// The device paths of the hidraw nodes of a device directory, in numeric order.
std::vector<std::string> list_hidraw_nodes(const std::string& directory = "/dev");
// Vendor and product from a HID device's uevent text (its HID_ID line).
std::optional<hid_attributes> parse_hid_uevent(const std::string& uevent);

}  // namespace devicelink
