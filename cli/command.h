// What every zova3 command is made of: the console it talks on, the request
// its words became, and its row in the command table. A command's own file
// (cli/NAME.cpp) fills in its row; the tokenizer, the help and the table
// itself know commands only through these rows.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace cli {

enum exit_code : int {
    exit_ok = 0,
    exit_failed = 1,  // verification, refused file, unit lost
    exit_usage = 2,
    exit_no_unit = 3,        // none found, or the one found does not answer
    exit_in_use = 4,         // another program of ours is using the unit; nothing was sent
    exit_interrupted = 130,  // an update stopped by a second Ctrl-C, as a shell counts SIGINT
};

struct console {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool terminal = false;  // out is a terminal: progress as one rewritten line
    // Only errors, and the JSON document when one was asked for: say() and
    // the progress lines are dropped.
    bool quiet = false;

    // Where progress goes: nowhere when quiet.
    std::FILE* progress_out() const { return quiet ? nullptr : out; }
};

// How much zova3 says on its console.
enum class verbosity {
    quiet,  // errors only
    normal,
    verbose,  // and one line per exchange with the unit, on stderr
};

struct timing_setting {
    QString name;
    std::uint32_t value = 0;
};

struct command_row;

// What was asked for, checked before anything is sent, so that a typing
// mistake never leaves the unit half-way through a command.
struct request {
    const command_row* row = nullptr;  // the command to run

    // The options of every command.
    verbosity talk = verbosity::normal;
    bool json = false;
    QString record;            // --record FILE: a trace of the session
    QString device;            // --device PATH: the unit to use
    QStringList command_line;  // the words from the command on, as given

    // What the command's own words said; each command reads what it takes.
    QStringList flags;   // its options without a value, as given ("--raw")
    QString word;        // the word that picks its form: a subcommand, on|off, a shell, a help topic
    QString file;        // package, command file, timing file or picture
    QString other_file;  // timing diff: the file to compare with; empty: the unit
    std::uint32_t address = 0;
    std::vector<std::uint8_t> keys;
    std::vector<timing_setting> settings;
    QStringList profile;  // timing profile: its subcommand, then its words
    QString note;         // --note TEXT
    bool note_given = false;

    bool has(const char* flag) const { return flags.contains(QLatin1String(flag)); }
};

// The words after the command: options (with their values) and the rest.
struct words {
    QStringList positional;
    QStringList flags;  // options without a value, as given ("--json")
    QString output;     // -o / --output
    QString address;    // --address
    QString note;       // --note
    bool output_given = false;
    bool address_given = false;
    bool note_given = false;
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
    bool note = false;                             // --note TEXT
    std::span<const usage_line> usage = {};        // its forms, for --help and usage errors
    bool listed = true;                            // shown in --help
    bool records = true;                           // --record writes a trace of it
    std::string_view details = {};                 // further paragraphs of its own --help
    // The command's own sections of its --help and of zova3 --help; empty
    // when it has none.
    QString (*own_help_appendix)() = nullptr;
    QString (*help_appendix)() = nullptr;
    // Fills r from the command's words; one line saying what is wrong when they
    // do not make a request.
    std::optional<QString> (*parse)(const words& w, request& r) = nullptr;
    int (*run)(const request& r, const console& c) = nullptr;
};

// Every command, in the order --help lists them.
std::span<const command_row> command_table();
// The row of the command called name; nullptr when there is none.
const command_row* find_command(const QString& name);
// The row of --version, which is no command of the table.
const command_row& version_row();

// Runs a request to its end on the calling thread; waits pump the event loop
// as the windows' do. Returns the exit status. With --json it ends with the
// run's one JSON document (cli/common.h).
int run(const request& r, const console& c);

}  // namespace cli
