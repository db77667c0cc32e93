// zova3's command line read into a request: the options of every command, the
// command's name, and the words a command's parser is given.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "cli/command.h"

namespace cli {

struct parse_result {
    std::optional<request> ok;
    QString error;  // one line, without the program name, when ok is empty
};

// arguments: the command line without the program name.
parse_result parse(const QStringList& arguments);

// Whether arguments ask for --json: as an option, not as the value of one,
// and before any "--". A refused command line then answers in JSON too.
bool json_asked(const QStringList& arguments);

// The line zova3 ends with when parse refused arguments.
QString usage_error_line(const QStringList& arguments, const QString& error);

// For the commands' parsers: "usage: zova3 ..." with the command's usage line
// line; and the one file that is all the command takes, into r.file.
QString usage_error(const request& r, std::size_t line = 0);
std::optional<QString> one_file(const QStringList& positional, request& r, std::size_t line = 0);
// The parser of a command that takes nothing but its flags.
std::optional<QString> only_flags(const words& w, request& r);

// A decimal or 0x-prefixed hexadecimal number of at most max.
std::optional<std::uint32_t> parse_number(const QString& text, std::uint32_t max);

// A number for a value that takes 0 to max: the value, or one line saying
// what is wrong ("NAME takes 0 to MAX, not VALUE" when it is a number out of
// range, negative ones included; "not a number" when it is none).
struct bounded_number {
    std::optional<std::uint32_t> value;
    QString error;
};
bounded_number read_bounded(const QString& name, const QString& text, std::uint32_t max);

// Names of keys and parameters, and on/off, are taken in any case.
QString folded(const QString& name);

}  // namespace cli
