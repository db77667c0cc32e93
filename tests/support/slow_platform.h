// A link whose unit takes its time: every input report comes a fixed delay
// after the report that asked for it or the input report before it, and a read
// blocks meanwhile as a real one does.
#pragma once

#include <chrono>
#include <thread>

#include "devicelink/hid_platform.h"

namespace testing_support {

class slow_platform final : public devicelink::hid_platform {
public:
    slow_platform(devicelink::hid_platform& inner, std::chrono::milliseconds delay) : inner_(inner), delay_(delay) {}

    std::vector<std::string> list_interfaces() override { return inner_.list_interfaces(); }
    std::optional<devicelink::interface_identity> identify(const std::string& path) override
    {
        return inner_.identify(path);
    }
    int open(const std::string& path) override { return inner_.open(path); }
    int open_for_reading(const std::string& path) override { return inner_.open_for_reading(path); }
    bool get_attributes(int h, devicelink::hid_attributes& out) override { return inner_.get_attributes(h, out); }
    bool get_report_lengths(int h, devicelink::report_lengths& out) override
    {
        return inner_.get_report_lengths(h, out);
    }
    bool write(int h, std::span<const std::uint8_t> report) override
    {
        due_ = clock::now() + delay_;
        return inner_.write(h, report);
    }
    int read(int h, std::span<std::uint8_t> buffer, int timeout_ms) override
    {
        const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
        if (due_ > deadline) {
            std::this_thread::sleep_until(deadline);
            return 0;
        }
        std::this_thread::sleep_until(due_);
        const int got = inner_.read(h, buffer, timeout_ms);
        if (got > 0) {
            ++delivered;
            due_ = clock::now() + delay_;
        }
        return got;
    }
    void discard_pending(int h) override { inner_.discard_pending(h); }
    void close(int h) override { inner_.close(h); }

    void set_delay(std::chrono::milliseconds delay) { delay_ = delay; }
    // Input reports handed to the link so far.
    std::size_t delivered = 0;

private:
    using clock = std::chrono::steady_clock;
    devicelink::hid_platform& inner_;
    std::chrono::milliseconds delay_;
    clock::time_point due_{};
};

}  // namespace testing_support
