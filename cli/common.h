// What every zova3 command shares: its console lines and the start-up check.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/run.h"

namespace cli {

// One line on out or err (err lines start with the program's name); say's
// lines are dropped when the console is quiet.
void say(const console& c, const QString& text);
void fail(const console& c, const QString& text);
// The JSON document of a command run with --json, on out as one line.
void report(const console& c, const QJsonObject& document);
void report(const console& c, const QJsonArray& document);

QString text_of(std::string_view s);

// The windows' start-up check: find the unit, take it for this run (no other
// program of ours sends to it until zova3 ends) and send it the presence
// query. exit_ok, or says on err why not and returns the exit status.
int unit_present(const console& c);

// Whether a file can be written at path; when not (its folder missing or
// closed to us, a folder in its place), says why on err. Asked before the unit
// is touched, so a read-out is not spent on a file that cannot be saved.
bool writable(const console& c, const QString& path);

// Reports a lost unit; returns exit_failed.
int lost(const console& c);

// NAME=VALUE of timing set into out (the name in the timing table's case);
// when the table does not know the name or the value is out of the
// parameter's range, one line that says so (and gives the range).
std::optional<QString> read_timing_setting(const QString& name, const QString& value, timing_setting& out);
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
int run_completion(const request& r, const console& c);
int run_trace(const request& r, const console& c);

}  // namespace cli
