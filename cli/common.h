// What every zova3 command shares: its console lines and the start-up check.
#pragma once

#include <QString>

#include <string_view>

#include "cli/run.h"

namespace cli {

// One line on out or err (err lines start with the program's name).
void say(const console& c, const QString& text);
void fail(const console& c, const QString& text);

QString text_of(std::string_view s);

// The windows' start-up check: find the unit and send it the presence query.
// Says on err why there is no unit.
bool unit_present(const console& c);

// Reports a lost unit; returns exit_failed.
int lost(const console& c);

// The commands.
int run_list(const request& r, const console& c);
int run_update(const request& r, const console& c);
int run_load(const request& r, const console& c);
int run_timing(const request& r, const console& c);
int run_capture(const request& r, const console& c);

}  // namespace cli
