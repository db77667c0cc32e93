// What every zova3 command shares: its console lines and the start-up check.
#pragma once

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/run.h"

namespace cli {

// One line on out or err (err lines start with the program's name).
void say(const console& c, const QString& text);
void fail(const console& c, const QString& text);

QString text_of(std::string_view s);

// The windows' start-up check: find the unit and send it the presence query.
// Says on err why there is no unit.
bool unit_present(const console& c);

// Whether a file can be written at path; when not (its folder missing or
// closed to us, a folder in its place), says why on err. Asked before the unit
// is touched, so a read-out is not spent on a file that cannot be saved.
bool writable(const console& c, const QString& path);

// Reports a lost unit; returns exit_failed.
int lost(const console& c);

// Timing settings whose names and values the timing table knows; the first
// problem otherwise, as one line.
std::optional<QString> check_timing_settings(const std::vector<timing_setting>& settings);
QStringList timing_parameter_names();

// The commands.
int run_help(const request& r, const console& c);
int run_check(const request& r, const console& c);
int run_keys(const request& r, const console& c);
int run_freeze(const request& r, const console& c);
int run_list(const request& r, const console& c);
int run_update(const request& r, const console& c);
int run_load(const request& r, const console& c);
int run_timing(const request& r, const console& c);
int run_capture(const request& r, const console& c);
int run_trace(const request& r, const console& c);

}  // namespace cli
