#include "cli/arguments.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>

#include "cli/common.h"
#include "numbers/number.h"
#include "remote/keys.h"
#include "zova_version.h"

namespace cli {

namespace {

parse_result failure(const QString& text)
{
    return {std::nullopt, text};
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
        if (name == "--address") {
            if (out.address_given) {
                return QCoreApplication::translate("zova3", "option --address given twice");
            }
            out.address = value;
            out.address_given = true;
        } else {
            if (out.output_given) {
                return QCoreApplication::translate("zova3", "option -o given twice");
            }
            out.output = value;
            out.output_given = true;
        }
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

parse_result usage_error(const command_row& row, std::size_t line = 0)
{
    return failure(QString("usage: zova3 %1").arg(text_of(row.usage[line].usage)));
}

parse_result one_file(request r, const words& w, const command_row& row, std::size_t line = 0)
{
    if (w.positional.size() != 1 || w.positional[0].isEmpty()) {
        return usage_error(row, line);
    }
    r.file = w.positional[0];
    return {r, {}};
}

parse_result parse_help(const command_row& row, const words& w)
{
    if (w.positional.size() > 1) {
        return usage_error(row);
    }
    request r;
    if (!w.positional.isEmpty()) {
        if (command_help_text(w.positional[0]).isEmpty()) {
            return failure(QCoreApplication::translate("zova3", "unknown command: %1").arg(w.positional[0]));
        }
        r.help_topic = w.positional[0];
    }
    return {r, {}};
}

// Commands that take nothing but their flags.
template <command what>
parse_result parse_bare(const command_row& row, const words& w)
{
    if (!w.positional.isEmpty()) {
        return usage_error(row);
    }
    request r;
    r.what = what;
    r.json = w.flags.contains("--json");
    return {r, {}};
}

parse_result parse_update(const command_row& row, const words& w)
{
    request r;
    r.what = command::update;
    r.mcu_write = w.flags.contains("--mcu-write");
    r.check_only = w.flags.contains("--check");
    r.json = w.flags.contains("--json");
    if (r.check_only && r.mcu_write) {
        return failure(
            QCoreApplication::translate("zova3", "update --check sends nothing, so it takes no --mcu-write"));
    }
    return one_file(r, w, row);
}

parse_result parse_load(const command_row& row, const words& w)
{
    request r;
    r.what = command::load;
    r.json = w.flags.contains("--json");
    r.raw = w.flags.contains("--raw");
    if (w.address_given) {
        const std::optional<std::uint32_t> a = parse_number(w.address, highest_flash_address);
        if (!a) {
            return failure(
                QCoreApplication::translate("zova3", "not a flash address (0 to 0xFFFFFF): %1").arg(w.address));
        }
        r.address = *a;
    }
    return one_file(r, w, row);
}

// The timing row's usage lines, in the order of its subcommands.
enum timing_line : std::size_t { timing_show_line, timing_save_line, timing_load_line, timing_set_line };

parse_result parse_timing(const command_row& row, const words& w)
{
    if (w.positional.isEmpty()) {
        return failure(QCoreApplication::translate("zova3", "usage: zova3 timing show|save|load|set ..."));
    }
    const QString& sub = w.positional[0];
    const QStringList rest = w.positional.mid(1);
    request r;
    if (sub == "show") {
        if (!rest.isEmpty()) {
            return usage_error(row, timing_show_line);
        }
        r.what = command::timing_show;
        r.json = w.flags.contains("--json");
        return {r, {}};
    }
    if (w.flags.contains("--json")) {
        return failure(
            QCoreApplication::translate("zova3", "option --json belongs to timing show, not timing %1").arg(sub));
    }
    if (sub == "save" || sub == "load") {
        r.what = sub == "save" ? command::timing_save : command::timing_load;
        words files = w;
        files.positional = rest;
        return one_file(r, files, row, sub == "save" ? timing_save_line : timing_load_line);
    }
    if (sub == "set") {
        if (rest.isEmpty()) {
            return usage_error(row, timing_set_line);
        }
        r.what = command::timing_set;
        for (const QString& s : rest) {
            const qsizetype eq = s.indexOf('=');
            if (eq <= 0) {
                return failure(QCoreApplication::translate("zova3", "not NAME=VALUE: %1").arg(s));
            }
            timing_setting setting;
            if (const std::optional<QString> problem = read_timing_setting(s.left(eq), s.mid(eq + 1), setting)) {
                return failure(*problem);
            }
            r.settings.push_back(setting);
        }
        return {r, {}};
    }
    return failure(QCoreApplication::translate("zova3", "unknown timing command: %1").arg(sub));
}

parse_result parse_keys(const command_row& row, const words& w)
{
    if (w.positional.isEmpty()) {
        return usage_error(row);
    }
    request r;
    r.what = command::key;
    for (const QString& k : w.positional) {
        const std::optional<std::uint8_t> code = parse_key(k);
        if (!code && numbers::read(k, {})) {
            // A number, but the remote's codes are a set with gaps, not a range.
            return failure(QCoreApplication::translate("zova3",
                                                       "no key of the remote has the code %1 "
                                                       "(zova3 --help lists the keys and their codes)")
                               .arg(k));
        }
        if (!code) {
            return failure(QCoreApplication::translate("zova3", "not a key of the remote: %1").arg(k));
        }
        r.keys.push_back(*code);
    }
    return {r, {}};
}

parse_result parse_capture(const command_row& row, const words& w)
{
    request r;
    r.what = command::capture;
    r.freeze_only = w.flags.contains("--freeze-only");
    r.json = w.flags.contains("--json");
    if (!w.positional.isEmpty()) {
        return usage_error(row);
    }
    if (!w.output_given || w.output.isEmpty()) {
        return failure(QCoreApplication::translate("zova3", "capture needs -o FILE"));
    }
    r.file = w.output;
    return {r, {}};
}

parse_result parse_freeze(const command_row& row, const words& w)
{
    const QString word = w.positional.size() == 1 ? folded(w.positional[0]) : QString();
    if (word != "on" && word != "off") {
        return usage_error(row);
    }
    request r;
    r.what = command::freeze;
    r.freeze_on = word == "on";
    return {r, {}};
}

parse_result parse_completion(const command_row& row, const words& w)
{
    if (w.positional.size() != 1 || (w.positional[0] != "bash" && w.positional[0] != "zsh")) {
        return usage_error(row);
    }
    request r;
    r.what = command::completion;
    r.file = w.positional[0];
    return {r, {}};
}

constexpr std::string_view json_flag[] = {"--json"};
constexpr std::string_view update_flags[] = {"--mcu-write", "--check", "--json"};
constexpr std::string_view load_flags[] = {"--raw", "--json"};
constexpr std::string_view capture_flags[] = {"--freeze-only", "--json"};

constexpr usage_line help_usage[] = {{"help", ""}};
constexpr usage_line list_usage[] = {
    {"list [--json]", QT_TRANSLATE_NOOP("zova3",
                                        "every HID interface looked at, in discovery order,\n"
                                        "and which one would be used or why not")}};
constexpr usage_line check_usage[] = {
    {"check [--json]", QT_TRANSLATE_NOOP("zova3", "the start-up check: does a unit answer?")}};
constexpr usage_line update_usage[] = {
    {"update PACKAGE.z3b [--mcu-write] [--json]", QT_TRANSLATE_NOOP("zova3",
                                                                    "run an update package, stopping at the first\n"
                                                                    "failure; --mcu-write then starts the\n"
                                                                    "microcontroller write")},
    {"update --check PACKAGE.z3b [--json]", QT_TRANSLATE_NOOP("zova3",
                                                              "check the package whole without a unit and print\n"
                                                              "its plan: entries, flash ranges, frames, time")}};
constexpr std::string_view update_details =
    QT_TRANSLATE_NOOP("zova3",
                      "Ctrl-C never cuts an image short, and by default not the package either:\n"
                      "the images of a package belong together. The first Ctrl-C says so and the\n"
                      "update goes on to its end. A second Ctrl-C stops it after the image being\n"
                      "written, leaving the unit half updated: no further entry is written, and\n"
                      "zova3 exits with status 130, naming the entries that were written.\n");
constexpr usage_line load_usage[] = {{"load FILE [--address ADDR] [--raw] [--json]",
                                      QT_TRANSLATE_NOOP("zova3",
                                                        "write a command file into flash (default 0xE8000)\n"
                                                        "and verify it; a file that looks like Intel HEX\n"
                                                        "is refused unless --raw is given")}};
constexpr usage_line timing_usage[] = {
    {"timing show [--json]", QT_TRANSLATE_NOOP("zova3", "the fourteen timing parameters")},
    {"timing save FILE", QT_TRANSLATE_NOOP("zova3", "the unit's timing area into a 257-byte file")},
    {"timing load FILE", QT_TRANSLATE_NOOP("zova3", "a timing file into the unit")},
    {"timing set NAME=VALUE...", QT_TRANSLATE_NOOP("zova3", "change timing parameters (h2pos, clamp_width, ...)")},
};
constexpr usage_line key_usage[] = {
    {"key NAME|CODE...", QT_TRANSLATE_NOOP("zova3",
                                           "press remote keys, by name or by code\n"
                                           "(decimal or 0x hexadecimal: zova3 key 12 0x4B)")}};
constexpr usage_line capture_usage[] = {
    {"capture -o FILE [--freeze-only] [--json]", QT_TRANSLATE_NOOP("zova3",
                                                                   "read one frame out of the unit into FILE, in the\n"
                                                                   "format its extension names (.bmp: 24-bit BMP,\n"
                                                                   ".png, .jpg, ...); the picture is live again\n"
                                                                   "afterwards, or stays frozen with --freeze-only")}};
constexpr usage_line freeze_usage[] = {
    {"freeze on|off", QT_TRANSLATE_NOOP("zova3", "hold the unit's picture, or let it run live")}};
constexpr usage_line completion_usage[] = {
    {"completion bash|zsh", QT_TRANSLATE_NOOP("zova3", "the shell completion script")}};
constexpr usage_line trace_usage[] = {
    {"trace FILE", QT_TRANSLATE_NOOP("zova3",
                                     "a recorded session (--record, ZOVA3_RECORD), one\n"
                                     "line per exchange with command names and fields")}};

constexpr command help_commands[] = {command::help};
constexpr command list_commands[] = {command::list};
constexpr command check_commands[] = {command::check};
constexpr command update_commands[] = {command::update};
constexpr command load_commands[] = {command::load};
constexpr command timing_commands[] = {command::timing_show, command::timing_save, command::timing_load,
                                       command::timing_set};
constexpr command key_commands[] = {command::key};
constexpr command capture_commands[] = {command::capture};
constexpr command freeze_commands[] = {command::freeze};
constexpr command completion_commands[] = {command::completion};
constexpr command trace_commands[] = {command::trace};

parse_result parse_trace(const command_row& row, const words& w)
{
    request r;
    r.what = command::trace;
    return one_file(r, w, row);
}

// In the order --help lists them.
const command_row table[] = {
    {.name = "help",
     .usage = help_usage,
     .listed = false,
     .commands = help_commands,
     .parse = parse_help,
     .run = run_help},
    {.name = "list",
     .flags = json_flag,
     .usage = list_usage,
     .commands = list_commands,
     .parse = parse_bare<command::list>,
     .run = run_list},
    {.name = "check",
     .flags = json_flag,
     .usage = check_usage,
     .commands = check_commands,
     .parse = parse_bare<command::check>,
     .run = run_check},
    {.name = "update",
     .flags = update_flags,
     .usage = update_usage,
     .details = update_details,
     .commands = update_commands,
     .parse = parse_update,
     .run = run_update},
    {.name = "load",
     .flags = load_flags,
     .address = true,
     .usage = load_usage,
     .commands = load_commands,
     .parse = parse_load,
     .run = run_load},
    {.name = "timing",
     .flags = json_flag,
     .usage = timing_usage,
     .commands = timing_commands,
     .parse = parse_timing,
     .run = run_timing},
    {.name = "key", .usage = key_usage, .commands = key_commands, .parse = parse_keys, .run = run_keys},
    {.name = "capture",
     .flags = capture_flags,
     .output = true,
     .usage = capture_usage,
     .commands = capture_commands,
     .parse = parse_capture,
     .run = run_capture},
    {.name = "freeze", .usage = freeze_usage, .commands = freeze_commands, .parse = parse_freeze, .run = run_freeze},
    {.name = "trace", .usage = trace_usage, .commands = trace_commands, .parse = parse_trace, .run = run_trace},
    // For the package's build, which installs the scripts.
    {.name = "completion",
     .usage = completion_usage,
     .listed = false,
     .commands = completion_commands,
     .parse = parse_completion,
     .run = run_completion},
};

}  // namespace

std::span<const command_row> command_table()
{
    return table;
}

const command_row* row_of(command what)
{
    for (const command_row& row : table) {
        if (std::ranges::find(row.commands, what) != row.commands.end()) {
            return &row;
        }
    }
    return nullptr;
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

QStringList remote_key_names()
{
    QStringList names;
    for (const remote::remote_key& k : remote::remote_keys) {
        names << text_of(k.name);
    }
    return names;
}

std::optional<std::uint8_t> parse_key(const QString& text)
{
    if (const auto k = remote::remote_key_named(folded(text).toStdString())) {
        return k->code;
    }
    if (const std::optional<std::uint32_t> code = parse_number(text, 0xFF)) {
        if (const auto k = remote::remote_key_with_code(*code)) {
            return k->code;
        }
    }
    return std::nullopt;
}

namespace {

// The options before the command, which every command takes: --record FILE
// and --device PATH (also as --record=FILE). The rest starts at the command.
std::optional<QString> leading_options(QStringList& arguments, request& r)
{
    while (!arguments.isEmpty()) {
        const QString w = arguments[0];
        QString* target = nullptr;
        QString name = w;
        for (const char* option : {"--record", "--device"}) {
            if (w == option || w.startsWith(QString(option) + "=")) {
                name = option;
                target = name == "--record" ? &r.record : &r.device;
            }
        }
        if (target == nullptr) {
            return std::nullopt;
        }
        QString value;
        if (w.size() > name.size()) {
            value = w.mid(name.size() + 1);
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
        if (!target->isEmpty()) {
            return QCoreApplication::translate("zova3", "option %1 given twice").arg(name);
        }
        *target = value;
    }
    return std::nullopt;
}

}  // namespace

parse_result parse(const QStringList& given)
{
    request r;
    QStringList arguments = given;
    if (const std::optional<QString> e = leading_options(arguments, r)) {
        return failure(*e);
    }
    if (arguments.contains("--help") || arguments.contains("-h")) {
        r.what = command::help;
        // zova3 COMMAND --help: that command's usage alone.
        if (!arguments.isEmpty() && arguments[0] != "help" && !command_help_text(arguments[0]).isEmpty()) {
            r.help_topic = arguments[0];
        }
        return {r, {}};
    }
    if (arguments.contains("--version")) {
        r.what = command::version;
        return {r, {}};
    }
    // -q and -v may come before the command as well.
    QStringList leading;
    qsizetype first = 0;
    while (first < arguments.size() && (arguments[first] == "-q" || arguments[first] == "--quiet" ||
                                        arguments[first] == "-v" || arguments[first] == "--verbose")) {
        leading << arguments[first++];
    }
    if (first >= arguments.size()) {
        return failure(QCoreApplication::translate("zova3", "no command given"));
    }
    const QString name = arguments[first];
    words w;
    if (const std::optional<QString> e = split(leading + arguments.mid(first + 1), w)) {
        return failure(*e);
    }
    const auto row = std::ranges::find_if(table, [&](const command_row& c) { return name == text_of(c.name); });
    if (row == std::end(table)) {
        return failure(QCoreApplication::translate("zova3", "unknown command: %1").arg(name));
    }
    // -q and -v belong to every command.
    verbosity talk = verbosity::normal;
    for (const QString& f : std::as_const(w.flags)) {
        const bool quiet = f == "-q" || f == "--quiet";
        const bool verbose = f == "-v" || f == "--verbose";
        if ((quiet && talk == verbosity::verbose) || (verbose && talk == verbosity::quiet)) {
            return failure(QCoreApplication::translate("zova3", "options -q and -v exclude each other"));
        }
        talk = quiet ? verbosity::quiet : verbose ? verbosity::verbose : talk;
    }
    w.flags.removeIf([](const QString& f) { return f == "-q" || f == "--quiet" || f == "-v" || f == "--verbose"; });
    if (const std::optional<QString> bad = unexpected(w, *row)) {
        return failure(QCoreApplication::translate("zova3", "option %1 does not belong to %2").arg(*bad, name));
    }
    parse_result result = row->parse(*row, w);
    if (result.ok) {
        result.ok->talk = talk;
        result.ok->record = r.record;
        result.ok->device = r.device;
        result.ok->command_line = arguments;
    }
    return result;
}

QString version_text()
{
    return QString("zova3 %1").arg(ZOVA_VERSION);
}

namespace {

// The usage column is this wide; a longer usage has its summary on the lines below.
constexpr qsizetype usage_width = 31;

void write_row_usage(QTextStream& out, const command_row& row)
{
    const QString indent(2 + usage_width, ' ');
    for (const usage_line& u : row.usage) {
        const QString usage = text_of(u.usage);
        out << "  " << usage;
        out << (usage.size() < usage_width ? QString(usage_width - usage.size(), ' ') : "\n" + indent);
        out << QCoreApplication::translate("zova3", u.summary.data()).replace("\n", "\n" + indent) << "\n";
    }
}

void write_usage(QTextStream& out)
{
    for (const command_row& row : table) {
        if (row.listed) {
            write_row_usage(out, row);
        }
    }
}

// Names as indented lines of at most 78 characters.
QString wrapped(const QStringList& names)
{
    QString text;
    QString line = "  ";
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString word = names[i] + (i + 1 < names.size() ? "," : "");
        if (line.size() > 2 && line.size() + 1 + word.size() > 78) {
            text += line + "\n";
            line = "  ";
        }
        line += (line.size() > 2 ? " " : "") + word;
    }
    return text + line + "\n";
}

constexpr std::string_view common_options =
    QT_TRANSLATE_NOOP("zova3",
                      "  -q, --quiet                    errors only\n"
                      "  -v, --verbose                  also one line per exchange with the unit, on\n"
                      "                                 stderr\n"
                      "  --json                         the report as one JSON document on stdout\n"
                      "                                 (list, check, timing show, update, load,\n"
                      "                                 capture)\n");

}  // namespace

QString command_help_text(const QString& name)
{
    const auto row = std::ranges::find_if(table, [&](const command_row& c) { return name == text_of(c.name); });
    if (row == std::end(table) || !row->listed) {
        return {};
    }
    QString text;
    QTextStream out(&text);
    out << QCoreApplication::translate("zova3", "Usage:\n");
    for (const usage_line& u : row->usage) {
        out << "  zova3 " << text_of(u.usage) << "\n";
        out << "      " << QCoreApplication::translate("zova3", u.summary.data()).replace("\n", "\n      ") << "\n";
    }
    if (!row->details.empty()) {
        out << "\n" << QCoreApplication::translate("zova3", row->details.data());
    }
    out << QCoreApplication::translate("zova3",
                                       "\nOptions of every command:\n"
                                       "  -q, --quiet                    errors only\n"
                                       "  -v, --verbose                  also one line per exchange with the unit, on\n"
                                       "                                 stderr\n");
    if (name == "timing") {
        out << QCoreApplication::translate("zova3",
                                           "\nTiming parameters (any case; decimal or 0x hexadecimal, each up to its\n"
                                           "maximum):\n")
            << wrapped(timing_parameter_names());
    }
    if (name == "key") {
        out << QCoreApplication::translate("zova3", "\nRemote keys (any case; zova3 --help shows their codes):\n")
            << wrapped(remote_key_names());
    }
    return text;
}

QString help_text()
{
    QString text;
    QTextStream out(&text);
    out << QCoreApplication::translate("zova3",
                                       "Usage: zova3 [--record FILE] [--device PATH] COMMAND [OPTIONS]\n"
                                       "Drives a ZOVA-3 video scan converter from the command line, with the same\n"
                                       "frames, pacing and checks as vsadjust and vsupdate.\n"
                                       "\n"
                                       "Commands:\n");
    write_usage(out);
    out << QCoreApplication::translate(
               "zova3",
               "\n"
               "Options:\n"
               "  -h, --help                     this text; zova3 COMMAND --help: that\n"
               "                                 command's usage alone\n"
               "  --version                      the program's version\n"
               "  --record FILE                  before the command: write a trace of everything\n"
               "                                 exchanged with the unit (also ZOVA3_RECORD=FILE)\n"
               "  --device PATH                  before the command: use this unit (a hidraw node\n"
               "                                 or a virtual unit's socket; also ZOVA3_DEVICE)\n")
        << QCoreApplication::translate("zova3", common_options.data())
        << QCoreApplication::translate(
               "zova3",
               "\n"
               "Timing parameters (timing set NAME=VALUE, any case, decimal or 0x hexadecimal):\n")
        << wrapped(timing_parameter_names())
        << QCoreApplication::translate("zova3",
                                       "\n"
                                       "Remote keys (name, code, face on the remote):\n");
    for (const remote::remote_key& k : remote::remote_keys) {
        out << "  " << QString::fromUtf8(k.name.data(), static_cast<qsizetype>(k.name.size())).leftJustified(13)
            << QString("0x%1").arg(k.code, 2, 16, QChar('0')).toUpper().replace("0X", "0x") << "  "
            << QString::fromUtf8(k.face.data(), static_cast<qsizetype>(k.face.size())) << "\n";
    }
    out << QCoreApplication::translate("zova3",
                                       "\n"
                                       "Exit status:\n"
                                       "  0  success\n"
                                       "  1  the operation failed (verification, refused file, unit lost)\n"
                                       "  2  usage error\n"
                                       "  3  no unit (none found, or the one found does not answer)\n"
                                       "  4  the unit is in use by another program (vsadjust, vsupdate, zova3);\n"
                                       "     nothing was sent\n"
                                       "  130  update stopped by a second Ctrl-C after the image being written\n"
                                       "\n"
                                       "Ctrl-C during update: the first says that the update runs to its end; a\n"
                                       "second stops it after the image being written (zova3 update --help).\n");
    return text;
}

}  // namespace cli
