// A link whose unit takes its time: every input report comes a fixed delay
// after the report that asked for it or the input report before it, and a read
// blocks meanwhile as a real one does.
#pragma once

#include <chrono>
#include <thread>

#include "devicelink/forwarding_platform.h"

namespace testing_support {

class slow_platform final : public devicelink::forwarding_platform {
public:
    slow_platform(devicelink::hid_platform& inner, std::chrono::milliseconds delay)
        : forwarding_platform(inner), delay_(delay)
    {
    }

    bool write(int h, std::span<const std::uint8_t> report) override
    {
        due_ = clock::now() + delay_;
        return inner().write(h, report);
    }
    int read(int h, std::span<std::uint8_t> buffer, int timeout_ms) override
    {
        const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
        if (due_ > deadline) {
            std::this_thread::sleep_until(deadline);
            return 0;
        }
        std::this_thread::sleep_until(due_);
        const int got = inner().read(h, buffer, timeout_ms);
        if (got > 0) {
            ++delivered;
            due_ = clock::now() + delay_;
        }
        return got;
    }
    void set_delay(std::chrono::milliseconds delay) { delay_ = delay; }
    // Input reports handed to the link so far.
    std::size_t delivered = 0;

private:
    using clock = std::chrono::steady_clock;
    std::chrono::milliseconds delay_;
    clock::time_point due_{};
};

}  // namespace testing_support
