// zova3 -v: one line on the console for every exchange with the unit, decoded
// by command name as zova3-sim --trace shows it. Sits between the link and the
// platform, so every command is seen without any of them knowing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "devicelink/hid_platform.h"

namespace cli {

class exchange_log final : public devicelink::hid_platform {
public:
    // Becomes the link's platform until it is destroyed, then gives inner back.
    exchange_log(devicelink::hid_platform& inner, std::FILE* to);
    ~exchange_log() override;
    exchange_log(const exchange_log&) = delete;
    exchange_log& operator=(const exchange_log&) = delete;

    std::vector<std::string> list_interfaces() override { return inner_.list_interfaces(); }
    std::optional<devicelink::interface_identity> identify(const std::string& path) override
    {
        return inner_.identify(path);
    }
    int open(const std::string& path) override { return inner_.open(path); }
    int open_for_reading(const std::string& path) override { return inner_.open_for_reading(path); }
    bool get_attributes(int handle, devicelink::hid_attributes& out) override
    {
        return inner_.get_attributes(handle, out);
    }
    bool get_report_lengths(int handle, devicelink::report_lengths& out) override
    {
        return inner_.get_report_lengths(handle, out);
    }
    bool write(int handle, std::span<const std::uint8_t> report) override;
    int read(int handle, std::span<std::uint8_t> buffer, int timeout_ms) override;
    void discard_pending(int handle) override { inner_.discard_pending(handle); }
    void close(int handle) override { inner_.close(handle); }

private:
    // The report sent last, shown without a reply when none came for it.
    void flush();

    devicelink::hid_platform& inner_;
    std::FILE* to_;
    std::vector<std::uint8_t> pending_;  // sent, its reply not yet seen
    // Flash data frames are shown as one line per stream, not one per frame.
    std::uint32_t data_left_ = 0;
    std::uint32_t data_sent_ = 0;
    bool stream_end_ = false;  // the last data frame went out; its closing read is still to come
};

}  // namespace cli
