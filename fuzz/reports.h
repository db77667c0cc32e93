// Inputs that stand for a sequence of reports: each report is one length
// byte, then that many bytes (fewer at the end of the input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fuzzing {

inline std::vector<std::span<const std::uint8_t>> split_reports(std::span<const std::uint8_t> data)
{
    std::vector<std::span<const std::uint8_t>> reports;
    std::size_t i = 0;
    while (i < data.size()) {
        const std::size_t n = std::min<std::size_t>(data[i], data.size() - i - 1);
        reports.push_back(data.subspan(i + 1, n));
        i += 1 + n;
    }
    return reports;
}

}  // namespace fuzzing
