// zova3's command line: what was asked for, checked before anything is sent,
// so that a typing mistake never leaves the unit half-way through a command.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace cli {

enum class command {
    help,
    version,
    list,
    check,
    update,
    load,
    timing_show,
    timing_save,
    timing_load,
    timing_set,
    key,
    capture,
    freeze,
    completion,  // the shell completion script, for packaging
    trace,
};

inline constexpr std::uint32_t default_load_address = 0xE8000;
inline constexpr std::uint32_t highest_flash_address = 0xFFFFFF;  // addresses travel in 24 bits

struct timing_setting {
    QString name;
    std::uint32_t value = 0;
};

// How much zova3 says on its console.
enum class verbosity {
    quiet,  // errors only
    normal,
    verbose,  // and one line per exchange with the unit, on stderr
};

struct request {
    command what = command::help;
    QString help_topic;  // help: the command whose usage alone is shown; empty for all
    verbosity talk = verbosity::normal;
    bool json = false;
    bool raw = false;  // load: write the file as it is, even when it looks like Intel HEX
    bool mcu_write = false;
    bool check_only = false;  // update --check: the plan, without a unit
    bool freeze_only = false;
    bool freeze_on = false;
    QString file;  // package, command file, timing file or picture
    std::uint32_t address = default_load_address;
    std::vector<std::uint8_t> keys;
    std::vector<timing_setting> settings;
    QString record;            // --record FILE: a trace of the session
    QString device;            // --device PATH: the unit to use
    QStringList command_line;  // the words from the command on, as given
};

struct parse_result {
    std::optional<request> ok;
    QString error;  // one line, without the program name, when ok is empty
};

struct console;

// The words after the command: options (with their values) and the rest.
struct words {
    QStringList positional;
    QStringList flags;  // options without a value, as given ("--json")
    QString output;     // -o / --output
    QString address;    // --address
    bool output_given = false;
    bool address_given = false;
};

// One entry of --help: what to type, and what it does (its further lines
// after a '\n').
struct usage_line {
    std::string_view usage;
    std::string_view summary;
};

// One of zova3's commands: what it is called and takes, how --help shows it,
// how its words become a request and how that request is run.
struct command_row {
    std::string_view name;
    std::span<const std::string_view> flags = {};  // the options without a value it takes
    bool output = false;                           // -o / --output FILE
    bool address = false;                          // --address ADDR
    std::span<const usage_line> usage = {};        // its forms, for --help and usage errors
    bool listed = true;                            // shown in --help
    std::string_view details = {};                 // further paragraphs of its own --help
    std::span<const command> commands = {};        // the requests its parser makes
    parse_result (*parse)(const command_row& row, const words& w) = nullptr;
    int (*run)(const request& r, const console& c) = nullptr;
};

std::span<const command_row> command_table();
// The row whose parser makes requests for what; nothing for --version.
const command_row* row_of(command what);

// arguments: the command line without the program name.
parse_result parse(const QStringList& arguments);

// A decimal or 0x-prefixed hexadecimal number of at most max.
std::optional<std::uint32_t> parse_number(const QString& text, std::uint32_t max);

// A number for a value that takes 0 to max: the value, or one line saying
// what is wrong ("NAME takes 0 to MAX, not VALUE" when it is a number out of
// range, "not a number" when it is none).
struct bounded_number {
    std::optional<std::uint32_t> value;
    QString error;
};
bounded_number read_bounded(const QString& name, const QString& text, std::uint32_t max);

// Names of keys and parameters, and on/off, are taken in any case.
QString folded(const QString& name);

// The remote's key names, in the order of its key table.
QStringList remote_key_names();

// A remote key by name or code; nothing when it is neither.
std::optional<std::uint8_t> parse_key(const QString& text);

QString help_text();
// The usage of one command alone; empty when there is no such command.
QString command_help_text(const QString& name);
QString version_text();

}  // namespace cli
