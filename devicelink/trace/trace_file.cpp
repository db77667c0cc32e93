/*
 * Reads a trace of JSON Lines into a header and its events, and turns those events into readable
 * exchanges. parse goes through the text a line at a time: blank lines are skipped, the first
 * object goes to read_header and each later one to read_event, and the first failure stops it with
 * a read_problem that holds the line and untranslated source texts. read gives parse a file's
 * contents and adds the file's path to any problem, and problem_text fills the texts in. exchanges
 * pairs each output report with the reads that followed it, and exchange_line prints one such
 * pair.
 */
#include "devicelink/trace/trace_file.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "devicelink/commands.h"
#include "devicelink/texts.h"
#include "devicelink/trace/json_reader.h"
#include "numbers/number.h"

namespace devicelink::trace {

namespace {

// Reports are at most this long; a longer hex string is not a report.
constexpr std::size_t longest_report = 65536;
// Odd lengths and anything over longest_report bytes are refused before anything is reserved. Each
// pair of digits makes one byte, high digit first, so "1a" gives 26. A character that hex_digit
// does not take (a negative answer) refuses the whole string. An empty string gives an empty
// vector, which read_event refuses.
std::optional<std::vector<std::uint8_t>> from_hex(const std::string& s)
{
    if (s.size() % 2 != 0 || s.size() / 2 > longest_report) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(s.size() / 2);
    for (std::size_t i = 0; i < s.size(); i += 2) {
        const int high = numbers::hex_digit(s[i]);
        const int low = numbers::hex_digit(s[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

// A whole number in [0, max]; JSON numbers are doubles, exact up to 2^53.
std::optional<std::uint64_t> whole(const json& v, double max)
{
    if (!v.is_number()) {
        return std::nullopt;
    }
    const double d = v.number;
    // The negated range test also refuses NaN, and the round trip through uint64 refuses
    // fractions: 3.5 becomes 3, which differs from 3.5.
    if (!(d >= 0 && d <= max) || d != static_cast<double>(static_cast<std::uint64_t>(d))) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(d);
}

// A version's part as a number: blanks around it and a sign allowed.
std::optional<int> version_part(std::string_view s)
{
    // Space and the control characters from tab to carriage return count as blanks.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    // from_chars takes a leading minus but not a plus, so a plus is stripped here. "+-3" would
    // then reach from_chars as "-3" and be read, so it is refused.
    if (s.starts_with('+')) {
        s.remove_prefix(1);
        if (s.starts_with('-')) {
            return std::nullopt;
        }
    }
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end test refuses trailing text, so " 2 " gives 2 but "2x" gives nothing.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return v;
}

// All five numbers must be present and within 0 to 0xFFFF. One missing field, or a value such as
// 70000, refuses the whole identity.
std::optional<identity> identity_of(const json& o)
{
    identity id;
    if (!o.value("path").is_string()) {
        return std::nullopt;
    }
    id.path = o.value("path").string();
    const auto vendor = whole(o.value("vendor"), 0xFFFF);
    const auto product = whole(o.value("product"), 0xFFFF);
    const auto version = whole(o.value("version"), 0xFFFF);
    const auto input = whole(o.value("input_length"), 0xFFFF);
    const auto output = whole(o.value("output_length"), 0xFFFF);
    if (!vendor || !product || !version || !input || !output) {
        return std::nullopt;
    }
    id.vendor = static_cast<std::uint16_t>(*vendor);
    id.product = static_cast<std::uint16_t>(*product);
    id.version = static_cast<std::uint16_t>(*version);
    id.input_length = static_cast<std::uint16_t>(*input);
    id.output_length = static_cast<std::uint16_t>(*output);
    return id;
}

// Why a line is no header or no event: a source text in context "trace" and
// what fills it in.
struct reason {
    // text points at a QT_TRANSLATE_NOOP literal and is only translated later, by problem_text.
    reason(const char* t, std::vector<std::string> a = {}, bool n = false) : text(t), arguments(std::move(a)), newer(n)
    {
    }
    const char* text;
    std::vector<std::string> arguments;
    bool newer;  // the file is a trace, only in a newer format
};

// Returns the first problem found, and h may be partly filled by then.
std::optional<reason> read_header(const json& o, header& h)
{
    if (o.value("format").string() != format_name) {
        return reason{QT_TRANSLATE_NOOP("trace", "no \"format\": \"zova3-trace\" field")};
    }
    const std::string version = o.value("version").string();
    const std::size_t dot = version.find('.');
    // Without a dot, substr takes the whole string as the major part and minor stays empty. So "1"
    // is refused, "1.0" gives 1 and 0, and "1.0.2" is caught by the search for a second dot.
    const auto major = version_part(std::string_view(version).substr(0, dot));
    const auto minor =
        dot == std::string::npos ? std::nullopt : version_part(std::string_view(version).substr(dot + 1));
    if (!major || !minor || version.find('.', dot + 1) != std::string::npos) {
        return reason{QT_TRANSLATE_NOOP("trace", "its \"version\" field is not MAJOR.MINOR")};
    }
    h.major = *major;
    h.minor = *minor;
    // Only a newer major is refused, and it is marked newer. A newer minor of a known major is
    // read.
    if (h.major > format_major) {
        return reason{QT_TRANSLATE_NOOP("trace",
                                        "the trace is in format %1.%2, newer than this program reads (%3.x); a newer "
                                        "zova3 reads it"),
                      {std::to_string(h.major), std::to_string(h.minor), std::to_string(format_major)},
                      true};
    }
    h.program = o.value("program").string();
    h.program_version = o.value("program_version").string();
    h.start = o.value("start").string();
    // The interface is optional; when it is absent, parse takes the unit from the first found
    // event.
    if (o.value("interface").is_object()) {
        h.unit = identity_of(o.value("interface"));
        if (!h.unit) {
            return reason{
                QT_TRANSLATE_NOOP("trace", "its \"interface\" field lacks path, vendor, product, version or a length")};
        }
    }
    for (const json& w : o.value("command").array()) {
        h.command.push_back(w.string());
    }
    return std::nullopt;
}

std::optional<reason> read_event(const json& o, event& e)
{
    if (!o.value("e").is_string()) {
        return reason{QT_TRANSLATE_NOOP("trace", "no \"e\" field")};
    }
    // 2^53 is the largest whole number a JSON double holds exactly.
    const auto t = whole(o.value("t"), 9007199254740992.0);
    if (!t) {
        return reason{QT_TRANSLATE_NOOP("trace", "no \"t\" field with its time in microseconds")};
    }
    e.t = *t;
    const std::string kind = o.value("e").string();
    if (kind == "out" || kind == "in") {
        e.kind = kind == "out" ? event_kind::out : event_kind::in;
        const auto bytes = from_hex(o.value("data").string());
        if (!bytes || bytes->empty()) {
            return reason{QT_TRANSLATE_NOOP("trace", "its \"data\" field is not a report in hexadecimal")};
        }
        e.bytes = *bytes;
        if (e.kind == event_kind::in) {
            // The data field leaves out trailing zeros, and n gives the full length. With data
            // "0102" and n 64, resize gives 64 bytes: 1, 2 and 62 zeros. An n below the bytes
            // present is refused.
            const auto n = whole(o.value("n"), longest_report);
            const auto wait = whole(o.value("wait"), 9007199254740992.0);
            if (!n || *n < e.bytes.size() || !wait) {
                return reason{
                    QT_TRANSLATE_NOOP("trace", "an input report needs \"n\" (at least its bytes) and \"wait\"")};
            }
            e.bytes.resize(*n, 0);
            e.wait = *wait;
        }
        return std::nullopt;
    }
    if (kind == "timeout") {
        e.kind = event_kind::timeout;
        const auto wait = whole(o.value("wait"), 9007199254740992.0);
        if (!wait) {
            return reason{QT_TRANSLATE_NOOP("trace", "a timed-out read needs \"wait\"")};
        }
        e.wait = *wait;
        return std::nullopt;
    }
    if (kind == "discover") {
        e.kind = event_kind::discover;
        for (const json& p : o.value("paths").array()) {
            e.paths.push_back(p.string());
        }
        return std::nullopt;
    }
    if (kind == "found") {
        e.kind = event_kind::found;
        // A found event carries the identity fields on its own object, not under "interface".
        const auto id = identity_of(o);
        if (!id) {
            return reason{
                QT_TRANSLATE_NOOP("trace", "a found unit needs path, vendor, product, version and both lengths")};
        }
        e.unit = *id;
        return std::nullopt;
    }
    if (kind == "lost") {
        e.kind = event_kind::lost;
        return std::nullopt;
    }
    // The unknown kind goes in as %1 of the reason.
    return reason{QT_TRANSLATE_NOOP("trace", "unknown event \"%1\" in its \"e\" field"), {kind}};
}

// text with %1 to %9 replaced by the arguments, in one pass.
std::string filled(std::string_view text, const std::vector<std::string>& arguments)
{
    // Only %1 to %9 are markers. One without a matching argument is copied as it is, so "%3" with
    // two arguments stays "%3". Inserted arguments are not scanned again, so a "%1" inside an
    // argument is kept.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(text[i + 1] - '1');
            if (n < arguments.size()) {
                out += arguments[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

read_result refused(read_problem problem)
{
    // problem_text must read r.problem, the moved copy, and not the moved-from parameter. Passing
    // the identity as translate makes error the English text.
    read_result r{std::nullopt, {}, std::move(problem)};
    r.error = problem_text(r.problem, [](const char* text) { return std::string(text); });
    return r;
}

}  // namespace

// A last line without a newline is still read. line_number counts blank lines too, so numbers
// match the file. A carriage return before the newline stays in the line, and a line of only
// whitespace and '\r' is skipped.
read_result parse(std::string_view text)
{
    file f;
    bool have_header = false;
    std::size_t line_number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_number;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) {
            continue;
        }
        const std::optional<json> doc = read_json(line);
        // Each line is one JSON object: the first the header, the others events.
        const char* what = have_header ? QT_TRANSLATE_NOOP("trace", "line %1 is not a trace event: %2")
                                       : QT_TRANSLATE_NOOP("trace", "line %1 is not a trace header: %2");
        // The path is left empty here; read fills it in.
        const auto fail = [&](const char* how, reason why) {
            return refused({how, line_number, why.text, std::move(why.arguments), {}});
        };
        if (!doc || !doc->is_object()) {
            return fail(what, reason(QT_TRANSLATE_NOOP("trace", "not one JSON object")));
        }
        if (!have_header) {
            if (std::optional<reason> problem = read_header(*doc, f.head)) {
                // For a newer format the reason already says what the line is, so the text only
                // names the line rather than calling it no header.
                return fail(problem->newer ? QT_TRANSLATE_NOOP("trace", "line %1: %2") : what, std::move(*problem));
            }
            have_header = true;
            continue;
        }
        event e;
        if (std::optional<reason> why = read_event(*doc, e)) {
            return fail(what, std::move(*why));
        }
        // Only the first found event supplies the unit, and only when the header named none.
        if (e.kind == event_kind::found && !f.head.unit) {
            f.head.unit = e.unit;
        }
        f.events.push_back(std::move(e));
    }
    if (!have_header) {
        return refused({QT_TRANSLATE_NOOP("trace", "an empty trace: no header line"), 0, nullptr, {}, {}});
    }
    // Output reports are recorded without their zero fill.
    if (f.head.unit) {
        // The padding undoes append_hex's trimming. Reports longer than output_length are kept as
        // they are, and with no unit known every output report stays as recorded.
        for (event& e : f.events) {
            if (e.kind == event_kind::out && e.bytes.size() < f.head.unit->output_length) {
                e.bytes.resize(f.head.unit->output_length, 0);
            }
        }
    }
    return {std::move(f), {}, {}};
}

read_result read(const std::string& path)
{
    // Binary mode keeps carriage returns, which parse skips or leaves in place.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // This text names the file as %1, so problem_text does not put the path before it a second
        // time.
        return refused({QT_TRANSLATE_NOOP("trace", "cannot read %1"), 0, nullptr, {}, path});
    }
    std::ostringstream text;
    text << in.rdbuf();
    read_result r = parse(text.str());
    if (!r.ok) {
        // The English error gets the path in front, just as problem_text adds it from
        // problem.path.
        r.problem.path = path;
        r.error = path + ": " + r.error;
    }
    return r;
}

std::string problem_text(const read_problem& problem, const std::function<std::string(const char*)>& translate)
{
    // A null what means a successful read, which gives an empty line.
    if (problem.what == nullptr) {
        return {};
    }
    if (problem.why == nullptr) {
        // A whole text: one that names the file has it as %1; another one
        // follows the file's name.
        const std::string text = filled(translate(problem.what), {problem.path});
        const bool names_file = std::string_view(problem.what).find("%1") != std::string_view::npos;
        return names_file || problem.path.empty() ? text : problem.path + ": " + text;
    }
    const std::string why = filled(translate(problem.why), problem.why_arguments);
    const std::string line = filled(translate(problem.what), {std::to_string(problem.line), why});
    return problem.path.empty() ? line : problem.path + ": " + line;
}

void append_hex(std::string& out, std::span<const std::uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::size_t n = bytes.size();
    // At least the first byte is kept: {1, 0, 0} gives "01" and {0, 0} gives "00". Digits are
    // lowercase, high half first.
    while (n > 1 && bytes[n - 1] == 0) {
        --n;
    }
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
}

std::vector<exchange> exchanges(const file& f)
{
    std::vector<exchange> all;
    // The number of data frames still expected after a command that announced some. While it is
    // above zero, each output report is a data frame rather than a command.
    std::uint32_t data_left = 0;
    for (std::size_t i = 0; i < f.events.size(); ++i) {
        const event& e = f.events[i];
        if (e.kind == event_kind::out) {
            exchange& x = all.emplace_back();
            x.out = i;
            x.data = data_left > 0;
            if (x.data) {
                --data_left;
            } else {
                // Only a command sets the count. data_frames_announced reads it from the command's
                // bytes.
                data_left = data_frames_announced(e.bytes);
            }
        } else if ((e.kind == event_kind::in || e.kind == event_kind::timeout) && !all.empty()) {
            all.back().answers.push_back(i);
        } else if (e.kind == event_kind::lost) {
            // After a lost unit no more data frames are expected, so the next output report is
            // read as a command.
            data_left = 0;
        }
    }
    return all;
}

std::string exchange_line(const file& f, const exchange& x)
{
    const event& out = f.events[x.out];
    std::span<const std::uint8_t> reply;
    // Only the first input report is decoded as the reply, while waits of every answer, reports
    // and timeouts alike, are added up.
    std::size_t replies = 0;
    std::size_t empty = 0;
    std::uint64_t waited = 0;
    for (const std::size_t a : x.answers) {
        const event& e = f.events[a];
        waited += e.wait;
        if (e.kind == event_kind::in) {
            if (replies++ == 0) {
                reply = e.bytes;
            }
        } else {
            ++empty;
        }
    }
    char time[32];
    // Microseconds become milliseconds with three decimals, right-aligned in ten places: t 1234567
    // prints "  1234.567".
    std::snprintf(time, sizeof time, "%10.3f  ", static_cast<double>(out.t) / 1000.0);
    std::string line = time + decode_report(out.bytes, reply, x.data);
    if (replies > 1) {
        line += " (" + std::to_string(replies) + " reports)";
    }
    // "no reply" is added only when reads timed out and no report came at all.
    if (empty > 0 && replies == 0) {
        line += " => no reply";
    }
    if (!x.answers.empty()) {
        char wait[48];
        // The summed wait in milliseconds, e.g. 2500 µs prints " [2.5 ms]".
        std::snprintf(wait, sizeof wait, " [%.1f ms]", static_cast<double>(waited) / 1000.0);
        line += wait;
    }
    return line;
}

}  // namespace devicelink::trace
