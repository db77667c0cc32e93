#include "cli/arguments.h"

#include <QCoreApplication>

#include <algorithm>

#include "cli/common.h"
#include "numbers/number.h"

namespace cli {

namespace {

// An option that every command takes. Those with a value come before the
// command; the others may also come among the command's own words.
struct global_option {
    std::string_view name;
    std::string_view short_name = {};
    QString request::*value = nullptr;             // where its value goes; nullptr: it takes none
    std::optional<verbosity> talk = std::nullopt;  // how much it has zova3 say
    bool command_checks = false;                   // the command's row says whether it takes it
    bool in_every_help = false;                    // each command's --help repeats it
    const char* help = nullptr;                    // its lines in --help
};

const global_option global_options[] = {
    {.name = "--record",
     .value = &request::record,
     .help = QT_TRANSLATE_NOOP("zova3",
                               "  --record FILE                  before the command: write a trace of everything\n"
                               "                                 exchanged with the unit (also ZOVA3_RECORD=FILE)\n")},
    {.name = "--device",
     .value = &request::device,
     .help = QT_TRANSLATE_NOOP("zova3",
                               "  --device PATH                  before the command: use this unit (a hidraw node\n"
                               "                                 or a virtual unit's socket; also ZOVA3_DEVICE)\n")},
    {.name = "--quiet",
     .short_name = "-q",
     .talk = verbosity::quiet,
     .in_every_help = true,
     .help = QT_TRANSLATE_NOOP("zova3", "  -q, --quiet                    errors only\n")},
    {.name = "--verbose",
     .short_name = "-v",
     .talk = verbosity::verbose,
     .in_every_help = true,
     .help = QT_TRANSLATE_NOOP("zova3",
                               "  -v, --verbose                  also one line per exchange with the unit, on\n"
                               "                                 stderr\n")},
    {.name = "--json",
     .command_checks = true,
     .help = QT_TRANSLATE_NOOP("zova3",
                               "  --json                         the report as one JSON document on stdout\n"
                               "                                 (list, check, timing show, update, load,\n"
                               "                                 capture)\n")},
};

// The option a word names, by either name or as --NAME=VALUE.
struct option_word {
    const global_option* option = nullptr;
    std::optional<QString> value;  // given after "="
};

option_word global_option_in(const QString& w)
{
    for (const global_option& o : global_options) {
        const QString name = text_of(o.name);
        if (w == name || (!o.short_name.empty() && w == text_of(o.short_name))) {
            return {&o, std::nullopt};
        }
        if (w.startsWith(name + "=")) {
            return {&o, w.mid(name.size() + 1)};
        }
    }
    return {};
}

// The options before the command, in any order, taken off arguments. Values
// go into r; the options without one are kept in flags, to be read with the
// command's own.
std::optional<QString> leading_options(QStringList& arguments, request& r, QStringList& flags)
{
    while (!arguments.isEmpty()) {
        const option_word o = global_option_in(arguments[0]);
        if (o.option == nullptr) {
            return std::nullopt;
        }
        const QString name = text_of(o.option->name);
        if (o.option->value == nullptr) {
            if (o.value) {
                return QCoreApplication::translate("zova3", "option %1 takes no value").arg(name);
            }
            flags << arguments.takeFirst();
            continue;
        }
        QString value;
        if (o.value) {
            value = *o.value;
            arguments.removeFirst();
        } else {
            if (arguments.size() < 2) {
                return QCoreApplication::translate("zova3", "option %1 needs a value").arg(name);
            }
            value = arguments[1];
            arguments.remove(0, 2);
        }
        if (value.isEmpty()) {
            return QCoreApplication::translate("zova3", "option %1 needs a value").arg(name);
        }
        QString& target = r.*(o.option->value);
        if (!target.isEmpty()) {
            return QCoreApplication::translate("zova3", "option %1 given twice").arg(name);
        }
        target = value;
    }
    return std::nullopt;
}

// The options of every command among the flags: how much to say is taken
// off them; those the command's row must allow stay.
std::optional<QString> every_command_flags(QStringList& flags, request& r)
{
    std::optional<QString> problem;
    flags.removeIf([&](const QString& f) {
        const global_option* o = global_option_in(f).option;
        if (o == nullptr || o->value != nullptr) {
            return false;
        }
        if (o->command_checks) {
            r.json = true;
            return false;
        }
        if (r.talk != verbosity::normal && r.talk != *o->talk) {
            problem = QCoreApplication::translate("zova3", "options -q and -v exclude each other");
        }
        r.talk = *o->talk;
        return true;
    });
    return problem;
}

// Splits the words after the command. Values of -o and --address may follow as
// the next word or after "="; "--" ends the options.
std::optional<QString> split(const QStringList& in, words& out)
{
    bool options_ended = false;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QString& w = in[i];
        if (options_ended || !w.startsWith('-') || w == "-") {
            out.positional << w;
            continue;
        }
        if (w == "--") {
            options_ended = true;
            continue;
        }
        QString name = w;
        QString value;
        bool has_value = false;
        if (const qsizetype eq = w.indexOf('='); w.startsWith("--") && eq > 0) {
            name = w.left(eq);
            value = w.mid(eq + 1);
            has_value = true;
        }
        const bool takes_value = name == "-o" || name == "--output" || name == "--address";
        if (!takes_value) {
            if (has_value) {
                return QCoreApplication::translate("zova3", "option %1 takes no value").arg(name);
            }
            out.flags << name;
            continue;
        }
        if (!has_value) {
            if (i + 1 >= in.size()) {
                return QCoreApplication::translate("zova3", "option %1 needs a value").arg(name);
            }
            value = in[++i];
        }
        bool& given = name == "--address" ? out.address_given : out.output_given;
        if (given) {
            return name == "--address" ? QCoreApplication::translate("zova3", "option --address given twice")
                                       : QCoreApplication::translate("zova3", "option -o given twice");
        }
        (name == "--address" ? out.address : out.output) = value;
        given = true;
    }
    return std::nullopt;
}

// Checks that only the row's flags, -o and --address were given, and returns
// the first that was not.
std::optional<QString> unexpected(const words& w, const command_row& row)
{
    for (const QString& f : w.flags) {
        if (std::ranges::none_of(row.flags, [&](std::string_view allowed) { return f == text_of(allowed); })) {
            return f;
        }
    }
    if (w.output_given && !row.output) {
        return QString("-o");
    }
    if (w.address_given && !row.address) {
        return QString("--address");
    }
    return std::nullopt;
}

parse_result failure(const QString& text)
{
    return {std::nullopt, text};
}

// A command that is listed in --help, or nothing.
const command_row* listed_command(const QString& name)
{
    const command_row* row = find_command(name);
    return row != nullptr && row->listed ? row : nullptr;
}

}  // namespace

parse_result parse(const QStringList& given)
{
    request r;
    QStringList arguments = given;
    QStringList leading;
    if (const std::optional<QString> e = leading_options(arguments, r, leading)) {
        return failure(*e);
    }
    if (arguments.contains("--help") || arguments.contains("-h")) {
        r.row = find_command("help");
        // zova3 COMMAND --help: that command's usage alone.
        if (!arguments.isEmpty() && listed_command(arguments[0]) != nullptr) {
            r.word = arguments[0];
        }
        return {r, {}};
    }
    if (arguments.contains("--version")) {
        r.row = &version_row();
        return {r, {}};
    }
    if (arguments.isEmpty()) {
        return failure(QCoreApplication::translate("zova3", "no command given"));
    }
    const QString name = arguments[0];
    words w;
    if (const std::optional<QString> e = split(leading + arguments.mid(1), w)) {
        return failure(*e);
    }
    r.row = find_command(name);
    if (r.row == nullptr) {
        return failure(QCoreApplication::translate("zova3", "unknown command: %1").arg(name));
    }
    if (const std::optional<QString> e = every_command_flags(w.flags, r)) {
        return failure(*e);
    }
    if (const std::optional<QString> bad = unexpected(w, *r.row)) {
        return failure(QCoreApplication::translate("zova3", "option %1 does not belong to %2").arg(*bad, name));
    }
    r.flags = w.flags;
    r.command_line = leading + arguments;
    if (const std::optional<QString> e = r.row->parse(w, r)) {
        return failure(*e);
    }
    return {r, {}};
}

QString usage_error_line(const QStringList& arguments, const QString& error)
{
    const QString topic =
        !arguments.isEmpty() && listed_command(arguments[0]) != nullptr ? arguments[0] + " " : QString();
    return QCoreApplication::translate("zova3", "%1 (zova3 %2--help shows the usage)").arg(error, topic);
}

QString global_options_help(bool only_every)
{
    QString text;
    for (const global_option& o : global_options) {
        if (o.in_every_help || !only_every) {
            text += QCoreApplication::translate("zova3", o.help);
        }
    }
    return text;
}

QStringList every_command_option_names()
{
    QStringList names;
    for (const global_option& o : global_options) {
        if (o.value == nullptr && !o.command_checks) {
            names << text_of(o.short_name) << text_of(o.name);
        }
    }
    return names;
}

QString usage_error(const request& r, std::size_t line)
{
    return QString("usage: zova3 %1").arg(text_of(r.row->usage[line].usage));
}

std::optional<QString> one_file(const QStringList& positional, request& r, std::size_t line)
{
    if (positional.size() != 1 || positional[0].isEmpty()) {
        return usage_error(r, line);
    }
    r.file = positional[0];
    return std::nullopt;
}

std::optional<QString> only_flags(const words& w, request& r)
{
    if (!w.positional.isEmpty()) {
        return usage_error(r);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> parse_number(const QString& text, std::uint32_t max)
{
    // A number here is ASCII digits only: no sign, no blanks, no other script.
    const std::optional<std::uint64_t> v = numbers::read(text, {.max = max});
    return v ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*v)) : std::nullopt;
}

bounded_number read_bounded(const QString& name, const QString& text, std::uint32_t max)
{
    if (const std::optional<std::uint64_t> v = numbers::read(text, {}); v && *v <= max) {
        return {static_cast<std::uint32_t>(*v), {}};
    }
    // A run of digits too long for 64 bits is still a number that is too big.
    const bool number =
        numbers::read(text, {}) ||
        (!text.isEmpty() && std::ranges::all_of(text, [](QChar ch) { return ch >= u'0' && ch <= u'9'; }));
    if (number) {
        return {std::nullopt,
                QCoreApplication::translate("zova3", "%1 takes 0 to %2, not %3").arg(name).arg(max).arg(text)};
    }
    return {std::nullopt, QCoreApplication::translate("zova3", "%1=%2: not a number").arg(name, text)};
}

QString folded(const QString& name)
{
    return name.toLower();
}

}  // namespace cli
