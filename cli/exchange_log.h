// zova3 -v: one line on the console for every exchange with the unit, decoded
// by command name as zova3-sim --trace shows it. Sits between the link and the
// platform, so every command is seen without any of them knowing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "devicelink/forwarding_platform.h"

namespace cli {

class exchange_log final : public devicelink::forwarding_platform {
public:
    // Becomes the link's platform until it is destroyed, then gives inner back.
    exchange_log(devicelink::hid_platform& inner, std::FILE* to);
    ~exchange_log() override;
    exchange_log(const exchange_log&) = delete;
    exchange_log& operator=(const exchange_log&) = delete;

    bool write(int handle, std::span<const std::uint8_t> report) override;
    int read(int handle, std::span<std::uint8_t> buffer, int timeout_ms) override;

private:
    // The report sent last, shown without a reply when none came for it.
    void flush();

    std::FILE* to_;
    std::vector<std::uint8_t> pending_;  // sent, its reply not yet seen
    // Flash data frames are shown as one line per stream, not one per frame.
    std::uint32_t data_left_ = 0;
    std::uint32_t data_sent_ = 0;
    bool stream_end_ = false;  // the last data frame went out; its closing read is still to come
};

}  // namespace cli
