// What every zova3 command shares: its console lines and the start-up check.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace cli {

// One line on out or err (err lines start with the program's name); say's
// lines are dropped when the console is quiet. A run with --json also keeps
// fail's lines for its error document.
void say(const console& c, const QString& text);
void fail(const console& c, const QString& text);
// A line on err that reports no failure (what -v adds): not part of an error
// document.
void note(const console& c, const QString& text);
// The JSON document of a command run with --json. Within run it is
// held until the command's end: printed on out as one line when the command
// succeeded, its members folded into the error document when it failed.
void report(const console& c, const QJsonObject& document);
void report(const console& c, const QJsonArray& document);

// With --json, zova3 prints one JSON document whatever happens: the
// command's report, or on failure
//   {"error": {"code": N, "kind": "...", "message": "...", ...}}
// run (cli/command.h) prints it; the exit status stays what the command returned.
// A command line refused before any command ran: its line on err, and with
// --json its error document (exit_usage) on out.
void usage_failure(const console& c, const QString& line, bool json);
// The error document of a failed run, as printed.
QJsonObject error_document(int code);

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

// Names as indented lines of at most 78 characters, for the lists in --help.
QString wrapped(const QStringList& names);

// The names zova3 takes, for its help and its shell completion: the remote's
// keys in the order of its key table, and the timing parameters.
QStringList remote_key_names();
QStringList timing_parameter_names();

}  // namespace cli
