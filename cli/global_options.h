// The options of every command (-q, -v, --json, --record, --device): read
// here alone, wherever they stand before the command, and described here once.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "cli/command.h"

namespace cli {

// The options before the command, in any order, taken off arguments. Values
// go into r; the options without one are added to flags, to be read with the
// command's own.
std::optional<QString> leading_options(QStringList& arguments, request& r, QStringList& flags);

// The options of every command among a command's flags: how much to say is
// taken off them into r; --json stays, for the command's row to allow, and
// sets r.json. One line when they contradict each other.
std::optional<QString> every_command_flags(QStringList& flags, request& r);

// The options of every command, as --help lists them; with only_every:
// those a command's own --help repeats.
QString global_options_help(bool only_every);

// The options without a value that every command takes, also after its name,
// each by its short and long name ("-q", "--quiet", ...).
QStringList every_command_option_names();

// Every option of this file, each by its short and long name, as the shells
// offer them before the command; and those of them that take a value, which
// the shells complete with a path.
QStringList global_option_names();
QStringList global_options_with_a_value();

}  // namespace cli
