// Traces of a program's session with a unit: a JSON Lines file, a header line
// and then one line per event (docs/trace-format.md). The recorder writes them,
// zova3-sim replays them and zova3 prints them; this is their one reader.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace devicelink::trace {

inline constexpr int format_major = 1;
inline constexpr int format_minor = 0;
inline constexpr std::string_view format_name = "zova3-trace";

// The interface a session used: what a replaying unit must present.
struct identity {
    std::string path;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::uint16_t version = 0;
    std::uint16_t input_length = 0;   // report ID byte included
    std::uint16_t output_length = 0;  // report ID byte included
};

struct header {
    int major = 0;
    int minor = 0;
    std::string program;
    std::string program_version;
    std::string start;  // UTC, ISO 8601
    std::optional<identity> unit;
    // zova3's command words, from the command's name on (zova3 only): what
    // the tests run against the replayed trace.
    std::vector<std::string> command;
};

enum class event_kind {
    discover,  // discovery began: the interfaces it will look at
    found,     // discovery opened a unit: its identity
    out,       // an output report, report ID first
    in,        // an input report, report ID first
    timeout,   // a read that got nothing
    lost,      // the unit went away
};

struct event {
    std::uint64_t t = 0;  // microseconds since the start of the session
    event_kind kind = event_kind::out;
    std::vector<std::uint8_t> bytes;  // out, in: the whole report
    std::uint64_t wait = 0;           // in, timeout: microseconds the read waited
    std::vector<std::string> paths;   // discover
    identity unit;                    // found
};

struct file {
    header head;
    std::vector<event> events;
};

// Why a text is no trace, as source texts in context "trace" (marked where
// they are made) and what fills them in: the Qt edge translates them.
struct read_problem {
    // "line %1 is not a trace event: %2" and the like, %1 the line, %2 the
    // reason; or a whole text with the file as %1.
    const char* what = nullptr;
    std::size_t line = 0;
    const char* why = nullptr;  // the reason, with %1, %2, %3 from why_arguments
    std::vector<std::string> why_arguments;
    std::string path;  // the file it was read from, if any
};

struct read_result {
    std::optional<file> ok;
    std::string error;  // one line in English, naming the line of the trace, when ok is empty
    read_problem problem;
};

read_result parse(std::string_view text);
read_result read(const std::string& path);

// A problem as one line, each source text passed through translate first
// (English: the texts as they are).
std::string problem_text(const read_problem& problem, const std::function<std::string(const char*)>& translate);

// Hexadecimal of a report with its trailing zero bytes left out (a report is
// mostly zero fill); at least one byte is kept.
void append_hex(std::string& out, std::span<const std::uint8_t> bytes);

// One exchange: an output report and the input reports and empty reads that
// followed it, up to the next output report.
struct exchange {
    std::size_t out = 0;               // index of the out event
    std::vector<std::size_t> answers;  // in and timeout events
    bool data = false;                 // a flash data frame, known by its place after write_start
};
std::vector<exchange> exchanges(const file& f);

// An exchange as one readable line: time, command name and fields, the reply's
// fields, and how many reports or empty reads answered it.
std::string exchange_line(const file& f, const exchange& x);

}  // namespace devicelink::trace
