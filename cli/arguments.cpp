#include "cli/arguments.h"

#include <QTextStream>

#include <algorithm>

#include "remote/keys.h"
#include "cli/common.h"
#include "cli/version.h"

namespace cli {

namespace {

// The words after the command: options (with their values) and the rest.
struct words {
    QStringList positional;
    QStringList flags;        // options without a value, as given ("--json")
    QString output;           // -o / --output
    QString address;          // --address
    bool output_given = false;
    bool address_given = false;
};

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

// Checks that only the allowed flags, -o and --address were given, and returns
// the first that was not.
std::optional<QString> unexpected(const words& w, const QStringList& allowed_flags, bool output_allowed,
                                  bool address_allowed)
{
    for (const QString& f : w.flags) {
        if (!allowed_flags.contains(f)) {
            return f;
        }
    }
    if (w.output_given && !output_allowed) {
        return QString("-o");
    }
    if (w.address_given && !address_allowed) {
        return QString("--address");
    }
    return std::nullopt;
}

parse_result one_file(request r, const words& w, const QString& usage)
{
    if (w.positional.size() != 1 || w.positional[0].isEmpty()) {
        return failure(QString("usage: zova3 %1").arg(usage));
    }
    r.file = w.positional[0];
    return {r, {}};
}

parse_result parse_timing(const words& w)
{
    if (w.positional.isEmpty()) {
        return failure("usage: zova3 timing show|save|load|set ...");
    }
    const QString sub = w.positional[0];
    const QStringList rest = w.positional.mid(1);
    request r;
    if (sub == "show") {
        if (!rest.isEmpty()) {
            return failure("usage: zova3 timing show [--json]");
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
        return one_file(r, files, QString("timing %1 FILE").arg(sub));
    }
    if (sub == "set") {
        if (rest.isEmpty()) {
            return failure("usage: zova3 timing set NAME=VALUE...");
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

}  // namespace

std::optional<std::uint32_t> parse_number(const QString& text, std::uint32_t max)
{
    const bool hex = text.startsWith("0x", Qt::CaseInsensitive);
    const QString digits = hex ? text.mid(2) : text;
    // toULongLong would also take a sign or blanks; a number here is ASCII digits only.
    const auto digit = [hex](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (hex && ((u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')));
    };
    if (digits.isEmpty() || digits.size() > (hex ? 16 : 20) || !std::all_of(digits.begin(), digits.end(), digit)) {
        return std::nullopt;
    }
    bool ok = false;
    const qulonglong v = digits.toULongLong(&ok, hex ? 16 : 10);
    if (!ok || v > max) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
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

parse_result parse(const QStringList& arguments)
{
    request r;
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

    struct allowed {
        const char* command;
        QStringList flags;
        bool output;
        bool address;
    };
    const allowed table[] = {
        {"help", {}, false, false},       {"list", {"--json"}, false, false},
        {"check", {}, false, false},      {"update", {"--mcu-write"}, false, false},
        {"load", {}, false, true},        {"timing", {"--json"}, false, false},
        {"key", {}, false, false},        {"capture", {"--freeze-only"}, true, false},
        {"freeze", {}, false, false},
    };
    const allowed* entry = nullptr;
    for (const allowed& a : table) {
        if (name == a.command) {
            entry = &a;
        }
    }
    if (entry == nullptr) {
        return failure(QString("unknown command: %1").arg(name));
    }
    if (const std::optional<QString> bad = unexpected(w, entry->flags, entry->output, entry->address)) {
        return failure(QString("option %1 does not belong to %2").arg(*bad, name));
    }

    if (name == "help") {
        r.what = command::help;
        return w.positional.isEmpty() ? parse_result{r, {}} : failure("usage: zova3 help");
    }
    if (name == "list" || name == "check") {
        if (!w.positional.isEmpty()) {
            return failure(QString("usage: zova3 %1").arg(name == "list" ? "list [--json]" : "check"));
        }
        r.what = name == "list" ? command::list : command::check;
        r.json = w.flags.contains("--json");
        return {r, {}};
    }
    if (name == "update") {
        r.what = command::update;
        r.mcu_write = w.flags.contains("--mcu-write");
        return one_file(r, w, "update PACKAGE.z3b [--mcu-write]");
    }
    if (name == "load") {
        r.what = command::load;
        if (w.address_given) {
            const std::optional<std::uint32_t> a = parse_number(w.address, highest_flash_address);
            if (!a) {
                return failure(QString("not a flash address (0 to 0xFFFFFF): %1").arg(w.address));
            }
            r.address = *a;
        }
        return one_file(r, w, "load FILE [--address ADDR]");
    }
    if (name == "timing") {
        return parse_timing(w);
    }
    if (name == "key") {
        if (w.positional.isEmpty()) {
            return failure("usage: zova3 key NAME|CODE...");
        }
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
    if (name == "capture") {
        r.what = command::capture;
        r.freeze_only = w.flags.contains("--freeze-only");
        if (!w.positional.isEmpty()) {
            return failure("usage: zova3 capture -o FILE [--freeze-only]");
        }
        if (!w.output_given || w.output.isEmpty()) {
            return failure("capture needs -o FILE");
        }
        r.file = w.output;
        return {r, {}};
    }
    // freeze
    if (w.positional.size() != 1 || (w.positional[0] != "on" && w.positional[0] != "off")) {
        return failure("usage: zova3 freeze on|off");
    }
    r.what = command::freeze;
    r.freeze_on = w.positional[0] == "on";
    return {r, {}};
}

QString version_text()
{
    return QString("zova3 %1").arg(ZOVA_VERSION);
}

QString help_text()
{
    QString text;
    QTextStream out(&text);
    out << "Usage: zova3 COMMAND [OPTIONS]\n"
           "Drives a ZOVA-3 video scan converter from the command line, with the same\n"
           "frames, pacing and checks as vsadjust and vsupdate.\n"
           "\n"
           "Commands:\n"
           "  list [--json]                  every HID interface looked at, in discovery order,\n"
           "                                 and which one would be used or why not\n"
           "  check                          the start-up check: does a unit answer?\n"
           "  update PACKAGE.z3b [--mcu-write]\n"
           "                                 run an update package, stopping at the first\n"
           "                                 failure; --mcu-write then starts the\n"
           "                                 microcontroller write\n"
           "  load FILE [--address ADDR]     write a command file into flash (default 0xE8000)\n"
           "                                 and verify it\n"
           "  timing show [--json]           the fourteen timing parameters\n"
           "  timing save FILE               the unit's timing area into a 257-byte file\n"
           "  timing load FILE               a timing file into the unit\n"
           "  timing set NAME=VALUE...       change timing parameters (h2pos, clamp_width, ...)\n"
           "  key NAME|CODE...               press remote keys, by name or by code\n"
           "                                 (decimal or 0x hexadecimal: zova3 key 12 0x4B)\n"
           "  capture -o FILE [--freeze-only]\n"
           "                                 read one frame out of the unit into a 24-bit BMP\n"
           "                                 (a name ending in .png is saved as PNG); the\n"
           "                                 picture is live again afterwards, or stays frozen\n"
           "                                 with --freeze-only\n"
           "  freeze on|off                  hold the unit's picture, or let it run live\n"
           "\n"
           "Options:\n"
           "  -h, --help                     this text\n"
           "  --version                      the program's version\n"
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
