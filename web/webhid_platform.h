// The HID platform of the browser page: the one device the person granted the
// page in the browser's chooser, reached through WebHID. Its JavaScript half
// (webhid.js) keeps the device and the input reports that have come in; the
// waits for a report and for a sent report yield to the page, so the link's
// blocking read with its time-out stays as it is.
#pragma once

#include "devicelink/hid_platform.h"

namespace web {

class webhid_platform final : public devicelink::hid_platform {
public:
    // The granted device, listed as this one path while it is there.
    static constexpr const char* device_path = "webhid";

    std::vector<std::string> list_interfaces() override;
    std::optional<devicelink::interface_identity> identify(const std::string& path) override;
    int open(const std::string& path) override;
    int open_for_reading(const std::string& path) override;
    bool get_attributes(int handle, devicelink::hid_attributes& out) override;
    bool get_report_lengths(int handle, devicelink::report_lengths& out) override;
    bool write(int handle, std::span<const std::uint8_t> report) override;
    int read(int handle, std::span<std::uint8_t> buffer, int timeout_ms) override;
    void discard_pending(int handle) override;
    void close(int handle) override;
};

}  // namespace web
