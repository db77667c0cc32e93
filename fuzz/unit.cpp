// The virtual unit's frame handling: any sequence of output reports of any
// length, as a program (or anything else that reaches the socket) may send
// them. The first two bytes choose the input report length the unit announces.
#include "sim/unit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fuzz/reports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    // A fresh unit each time, but its 16 MiB flash, once touched, is kept and
    // erased again rather than mapped anew: that would cost most of the time.
    static std::vector<std::uint8_t> kept_flash;
    sim::unit u;
    if (!kept_flash.empty()) {
        std::memset(kept_flash.data(), 0xFF, kept_flash.size());
        u.flash.memory = std::move(kept_flash);
    }
    u.opt.input_length = static_cast<std::uint16_t>(data[0] | (data[1] << 8)) % 1025;
    std::size_t traced = 0;
    u.trace = [&](const std::string& line) { traced += line.size(); };
    const auto reports = fuzzing::split_reports({data + 2, size - 2});
    for (const auto& r : reports) {
        sim::receive_output_report(u, r);
    }
    if (u.log.size() != reports.size()) {
        std::abort();
    }
    for (const sim::report& r : u.replies) {
        // Every reply has the length the unit announced, report ID 0 first.
        if (r.size() != std::max<std::size_t>(u.opt.input_length, 1) || r[0] != 0) {
            std::abort();
        }
    }
    (void)sim::command_frames(u);
    kept_flash = std::move(u.flash.memory);
    return 0;
}
