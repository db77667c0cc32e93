// zova3 timing profile: named timing sets kept beside the unit, and the
// timing command's steps they share with it.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "cli/command.h"
#include "timing/timing.h"

namespace cli {

// The subcommands of timing profile, in the order of their usage lines, which
// follow timing's own in its row from timing_profile_first_line on.
inline constexpr const char* timing_profile_words[] = {"list",   "save",   "apply",  "show",   "diff",
                                                       "rename", "remove", "import", "export", "match"};
inline constexpr std::size_t timing_profile_first_line = 5;

// The words after "timing profile" into r.profile (and --note into r.note).
std::optional<QString> parse_timing_profile(const words& w, request& r);
int run_timing_profile(const request& r, const console& c);

// From cli/timing.cpp: the steps of timing show, diff and load.
// Reads the unit's timing area into the table and leaves the access.
int read_unit_timing(const console& c);
// The unit's data load of a checked file, from the opening to the leave.
int load_timing_into_unit(const timing::timing_file& file, const console& c);
void print_timing_values(const request& r, const console& c, std::span<const std::uint8_t> image);
int compare_timing(const console& c, std::span<const std::uint8_t> a, const QString& a_name,
                   std::span<const std::uint8_t> b, const QString& b_name);

}  // namespace cli
