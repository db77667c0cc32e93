#include "cli/arguments.h"

#include <QTextStream>

#include <algorithm>

#include "remote/keys.h"
#include "cli/common.h"
#include "numbers/number.h"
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
                return QString("option %1 takes no value").arg(name);
            }
            out.flags << name;
            continue;
        }
        if (!has_value) {
            if (i + 1 >= in.size()) {
                return QString("option %1 needs a value").arg(name);
            }
            value = in[++i];
        }
        if (name == "--address") {
            if (out.address_given) {
                return QString("option --address given twice");
            }
            out.address = value;
            out.address_given = true;
        } else {
            if (out.output_given) {
                return QString("option -o given twice");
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
    if (!w.positional.isEmpty()) {
        return usage_error(row);
    }
    return {request{}, {}};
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
    return one_file(r, w, row);
}

parse_result parse_load(const command_row& row, const words& w)
{
    request r;
    r.what = command::load;
    if (w.address_given) {
        const std::optional<std::uint32_t> a = parse_number(w.address, highest_flash_address);
        if (!a) {
            return failure(QString("not a flash address (0 to 0xFFFFFF): %1").arg(w.address));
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
        return failure("usage: zova3 timing show|save|load|set ...");
    }
    const QString sub = w.positional[0];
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
        return failure(QString("option --json belongs to timing show, not timing %1").arg(sub));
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
                return failure(QString("not NAME=VALUE: %1").arg(s));
            }
            const std::optional<std::uint32_t> v = parse_number(s.mid(eq + 1), 0xFFFF);
            if (!v) {
                return failure(QString("not a number in %1").arg(s));
            }
            r.settings.push_back({s.left(eq), *v});
        }
        if (const std::optional<QString> problem = check_timing_settings(r.settings)) {
            return failure(*problem);
        }
        return {r, {}};
    }
    return failure(QString("unknown timing command: %1").arg(sub));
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
        if (!code) {
            return failure(QString("not a key of the remote: %1").arg(k));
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
    if (!w.positional.isEmpty()) {
        return usage_error(row);
    }
    if (!w.output_given || w.output.isEmpty()) {
        return failure("capture needs -o FILE");
    }
    r.file = w.output;
    return {r, {}};
}

parse_result parse_freeze(const command_row& row, const words& w)
{
    if (w.positional.size() != 1 || (w.positional[0] != "on" && w.positional[0] != "off")) {
        return usage_error(row);
    }
    request r;
    r.what = command::freeze;
    r.freeze_on = w.positional[0] == "on";
    return {r, {}};
}

constexpr std::string_view json_flag[] = {"--json"};
constexpr std::string_view mcu_write_flag[] = {"--mcu-write"};
constexpr std::string_view freeze_only_flag[] = {"--freeze-only"};

constexpr usage_line help_usage[] = {{"help", ""}};
constexpr usage_line list_usage[] = {
    {"list [--json]", "every HID interface looked at, in discovery order,\n"
                      "and which one would be used or why not"}};
constexpr usage_line check_usage[] = {{"check", "the start-up check: does a unit answer?"}};
constexpr usage_line update_usage[] = {
    {"update PACKAGE.z3b [--mcu-write]", "run an update package, stopping at the first\n"
                                         "failure; --mcu-write then starts the\n"
                                         "microcontroller write"}};
constexpr usage_line load_usage[] = {
    {"load FILE [--address ADDR]", "write a command file into flash (default 0xE8000)\n"
                                   "and verify it"}};
constexpr usage_line timing_usage[] = {
    {"timing show [--json]", "the fourteen timing parameters"},
    {"timing save FILE", "the unit's timing area into a 257-byte file"},
    {"timing load FILE", "a timing file into the unit"},
    {"timing set NAME=VALUE...", "change timing parameters (h2pos, clamp_width, ...)"},
};
constexpr usage_line key_usage[] = {
    {"key NAME|CODE...", "press remote keys, by name or by code\n"
                         "(decimal or 0x hexadecimal: zova3 key 12 0x4B)"}};
constexpr usage_line capture_usage[] = {
    {"capture -o FILE [--freeze-only]", "read one frame out of the unit into a 24-bit BMP\n"
                                        "(a name ending in .png is saved as PNG); the\n"
                                        "picture is live again afterwards, or stays frozen\n"
                                        "with --freeze-only"}};
constexpr usage_line trace_usage[] = {
    {"trace FILE", "a recorded session (--record, ZOVA3_RECORD), one\n"
                   "line per exchange with command names and fields"}};
constexpr usage_line freeze_usage[] = {{"freeze on|off", "hold the unit's picture, or let it run live"}};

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
constexpr command trace_commands[] = {command::trace};

parse_result parse_trace(const command_row& row, const words& w)
{
    request r;
    r.what = command::trace;
    return one_file(r, w, row);
}

// In the order --help lists them.
const command_row table[] = {
    {.name = "help", .usage = help_usage, .listed = false, .commands = help_commands, .parse = parse_help,
     .run = run_help},
    {.name = "list", .flags = json_flag, .usage = list_usage, .commands = list_commands,
     .parse = parse_bare<command::list>, .run = run_list},
    {.name = "check", .usage = check_usage, .commands = check_commands, .parse = parse_bare<command::check>,
     .run = run_check},
    {.name = "update", .flags = mcu_write_flag, .usage = update_usage, .commands = update_commands,
     .parse = parse_update, .run = run_update},
    {.name = "load", .address = true, .usage = load_usage, .commands = load_commands, .parse = parse_load,
     .run = run_load},
    {.name = "timing", .flags = json_flag, .usage = timing_usage, .commands = timing_commands, .parse = parse_timing,
     .run = run_timing},
    {.name = "key", .usage = key_usage, .commands = key_commands, .parse = parse_keys, .run = run_keys},
    {.name = "capture", .flags = freeze_only_flag, .output = true, .usage = capture_usage,
     .commands = capture_commands, .parse = parse_capture, .run = run_capture},
    {.name = "freeze", .usage = freeze_usage, .commands = freeze_commands, .parse = parse_freeze, .run = run_freeze},
    {.name = "trace", .usage = trace_usage, .commands = trace_commands, .parse = parse_trace, .run = run_trace},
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

std::optional<std::uint8_t> parse_key(const QString& text)
{
    if (const auto k = remote::remote_key_named(text.toStdString())) {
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
                return QString("option %1 needs a value").arg(name);
            }
            value = arguments[1];
            arguments.remove(0, 2);
        }
        if (value.isEmpty()) {
            return QString("option %1 needs a value").arg(name);
        }
        if (!target->isEmpty()) {
            return QString("option %1 given twice").arg(name);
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
        return {r, {}};
    }
    if (arguments.contains("--version")) {
        r.what = command::version;
        return {r, {}};
    }
    if (arguments.isEmpty()) {
        return failure("no command given");
    }
    const QString name = arguments[0];
    words w;
    if (const std::optional<QString> e = split(arguments.mid(1), w)) {
        return failure(*e);
    }
    const auto row = std::ranges::find_if(table, [&](const command_row& c) { return name == text_of(c.name); });
    if (row == std::end(table)) {
        return failure(QString("unknown command: %1").arg(name));
    }
    if (const std::optional<QString> bad = unexpected(w, *row)) {
        return failure(QString("option %1 does not belong to %2").arg(*bad, name));
    }
    parse_result parsed = row->parse(*row, w);
    if (parsed.ok) {
        parsed.ok->record = r.record;
        parsed.ok->device = r.device;
        parsed.ok->command_line = arguments;
    }
    return parsed;
}

QString version_text()
{
    return QString("zova3 %1").arg(ZOVA_VERSION);
}

namespace {

// The usage column is this wide; a longer usage has its summary on the lines below.
constexpr qsizetype usage_width = 31;

void write_usage(QTextStream& out)
{
    const QString indent(2 + usage_width, ' ');
    for (const command_row& row : table) {
        if (!row.listed) {
            continue;
        }
        for (const usage_line& u : row.usage) {
            const QString usage = text_of(u.usage);
            out << "  " << usage;
            out << (usage.size() < usage_width ? QString(usage_width - usage.size(), ' ') : "\n" + indent);
            out << text_of(u.summary).replace("\n", "\n" + indent) << "\n";
        }
    }
}

}  // namespace

QString help_text()
{
    QString text;
    QTextStream out(&text);
    out << "Usage: zova3 [--record FILE] [--device PATH] COMMAND [OPTIONS]\n"
           "Drives a ZOVA-3 video scan converter from the command line, with the same\n"
           "frames, pacing and checks as vsadjust and vsupdate.\n"
           "\n"
           "Commands:\n";
    write_usage(out);
    out << "\n"
           "Options:\n"
           "  -h, --help                     this text\n"
           "  --version                      the program's version\n"
           "  --record FILE                  before the command: write a trace of everything\n"
           "                                 exchanged with the unit (also ZOVA3_RECORD=FILE)\n"
           "  --device PATH                  before the command: use this unit (a hidraw node\n"
           "                                 or a virtual unit's socket; also ZOVA3_DEVICE)\n"
           "\n"
           "Timing parameters (timing set NAME=VALUE, decimal or 0x hexadecimal):\n"
           "  " << timing_parameter_names().join(", ") << "\n"
           "\n"
           "Remote keys (name, code, face on the remote):\n";
    for (const remote::remote_key& k : remote::remote_keys) {
        out << "  " << QString::fromUtf8(k.name.data(), static_cast<qsizetype>(k.name.size())).leftJustified(13)
            << QString("0x%1").arg(k.code, 2, 16, QChar('0')).toUpper().replace("0X", "0x") << "  "
            << QString::fromUtf8(k.face.data(), static_cast<qsizetype>(k.face.size())) << "\n";
    }
    out << "\n"
           "Exit status:\n"
           "  0  success\n"
           "  1  the operation failed (verification, refused file, unit lost)\n"
           "  2  usage error\n"
           "  3  no unit (none found, or the one found does not answer)\n";
    return text;
}

}  // namespace cli
