/*
 * Turns zova3's command line into a request. Options before the command are taken out first, and
 * --help or --version answer before any command is needed. The words after the command are then
 * split into positional words, flags and the values of -o/--output, --address and --note, checked
 * against the command's row, and handed to that row's own parse. The remaining functions serve
 * those row parsers and the usage-error text, and json_asked looks for --json in the raw words
 * without parsing them.
 */
#include "cli/arguments.h"

#include <QCoreApplication>

#include <algorithm>

#include "cli/common.h"
#include "cli/global_options.h"
#include "numbers/number.h"

namespace cli {

namespace {

// Splits the words after the command. Values of -o and --address may follow as
// the next word or after "="; "--" ends the options.
std::optional<QString> split(const QStringList& in, words& out)
{
    bool options_ended = false;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QString& w = in[i];
        // A lone "-" is a positional word, as is every word after "--" and any word not starting
        // with '-'.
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
        // Only a long option splits at "=": "-o=x" keeps the whole word as its name, so it is not
        // a value option and ends up as a flag that unexpected later rejects.
        if (const qsizetype eq = w.indexOf('='); w.startsWith("--") && eq > 0) {
            name = w.left(eq);
            value = w.mid(eq + 1);
            has_value = true;
        }
        const bool takes_value = name == "-o" || name == "--output" || name == "--address" || name == "--note";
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
            // The next word becomes the value even if it starts with '-', so "-o -x" names the
            // output "-x"; the increment also keeps that word from being read as an option.
            value = in[++i];
        }
        if (name == "--note") {
            if (out.note_given) {
                return QCoreApplication::translate("zova3", "option --note given twice");
            }
            out.note = value;
            out.note_given = true;
            continue;
        }
        // -o and --output share one slot, so "-o a --output b" is reported as -o given twice.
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
        // A flag must match one of the row's flags exactly; a flag with a value attached, such as
        // "--json=1", has already failed in split.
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
    if (w.note_given && !row.note) {
        return QString("--note");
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
    // The options this call leaves in leading are joined to the words after the command below, so
    // they are split and checked like those.
    if (const std::optional<QString> e = leading_options(arguments, r, leading)) {
        return failure(*e);
    }
    // The whole remaining list is searched, so "--help" anywhere, even as the value of -o, turns
    // the run into help.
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
    // Splitting runs before the command is looked up, so a bad option is reported ahead of an
    // unknown command.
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
    // The leading options come first here, followed by the command word and its own words in the
    // order given.
    r.command_line = leading + arguments;
    if (const std::optional<QString> e = r.row->parse(w, r)) {
        return failure(*e);
    }
    return {r, {}};
}

bool json_asked(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& w = arguments[i];
        if (w == "--") {
            return false;
        }
        if (w == "--json") {
            return true;
        }
        // The next word is this option's value, whatever it looks like.
        if (w == "--record" || w == "--device" || w == "-o" || w == "--output" || w == "--address" || w == "--note") {
            ++i;
        }
    }
    return false;
}

QString usage_error_line(const QStringList& arguments, const QString& error)
{
    // The command, wherever the options before it left it.
    QString topic;
    // The first listed command word wins, e.g. "--device x capture y" gives "zova3 capture
    // --help"; with none, the hint reads "zova3 --help".
    for (const QString& w : arguments) {
        if (listed_command(w) != nullptr) {
            topic = w + " ";
            break;
        }
    }
    return QCoreApplication::translate("zova3", "%1 (zova3 %2--help shows the usage)").arg(error, topic);
}

QString usage_error(const request& r, std::size_t line)
{
    return QCoreApplication::translate("zova3", "usage: zova3 %1").arg(text_of(r.row->usage[line].usage));
}

std::optional<QString> one_file(const QStringList& positional, request& r, std::size_t line)
{
    // An empty word counts as no file, so zova3 update "" is a usage error.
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
    const std::optional<std::uint64_t> v = numbers::read(text.toStdString(), {.max = max});
    return v ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*v)) : std::nullopt;
}

bounded_number read_bounded(const QString& name, const QString& text, std::uint32_t max)
{
    // The read is uncapped so the message can tell the range apart from junk: with max 255, "300"
    // and "-3" give "takes 0 to 255, not …", while "abc" gives "not a number".
    if (const std::optional<std::uint64_t> v = numbers::read(text.toStdString(), {}); v && *v <= max) {
        return {static_cast<std::uint32_t>(*v), {}};
    }
    // A run of digits too long for 64 bits is still a number that is too big,
    // and a negative one is below the range: both are told the range.
    const QString magnitude = text.startsWith('-') ? text.mid(1) : text;
    const bool number =
        numbers::read(magnitude.toStdString(), {}) ||
        (!magnitude.isEmpty() && std::ranges::all_of(magnitude, [](QChar ch) { return ch >= u'0' && ch <= u'9'; }));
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
