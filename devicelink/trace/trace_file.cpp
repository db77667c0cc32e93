#include "devicelink/trace/trace_file.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "devicelink/commands.h"

namespace devicelink::trace {

namespace {

// Reports are at most this long; a longer hex string is not a report.
constexpr std::size_t longest_report = 65536;

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::vector<std::uint8_t>> from_hex(const QString& text)
{
    const QByteArray s = text.toLatin1();
    if (s.size() % 2 != 0 || static_cast<std::size_t>(s.size()) / 2 > longest_report) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(s.size()) / 2);
    for (qsizetype i = 0; i < s.size(); i += 2) {
        const int high = hex_digit(s[i]);
        const int low = hex_digit(s[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

// A whole number in [0, max]; JSON numbers are doubles, exact up to 2^53.
std::optional<std::uint64_t> whole(const QJsonValue& v, double max)
{
    if (!v.isDouble()) {
        return std::nullopt;
    }
    const double d = v.toDouble();
    if (!(d >= 0 && d <= max) || d != static_cast<double>(static_cast<std::uint64_t>(d))) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(d);
}

std::optional<identity> identity_of(const QJsonObject& o)
{
    identity id;
    if (!o.value("path").isString()) {
        return std::nullopt;
    }
    id.path = o.value("path").toString().toStdString();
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

// What a line that should be a header or an event is missing, in words: one
// line each, translated in context "trace".
QString trace_text(const char* text)
{
    return QCoreApplication::translate("trace", text);
}

// Why the header line is no header; the caller names the line. A newer
// format is told apart: the file is a trace, only too new.
struct header_problem {
    QString why;
    bool newer = false;
};

std::optional<header_problem> read_header(const QJsonObject& o, header& h)
{
    if (o.value("format").toString() != QString::fromLatin1(format_name.data(), format_name.size())) {
        return header_problem{trace_text(QT_TRANSLATE_NOOP("trace", "no \"format\": \"zova3-trace\" field"))};
    }
    const QStringList version = o.value("version").toString().split('.');
    bool major_ok = false;
    bool minor_ok = false;
    h.major = version.value(0).toInt(&major_ok);
    h.minor = version.value(1).toInt(&minor_ok);
    if (version.size() != 2 || !major_ok || !minor_ok) {
        return header_problem{trace_text(QT_TRANSLATE_NOOP("trace", "its \"version\" field is not MAJOR.MINOR"))};
    }
    if (h.major > format_major) {
        return header_problem{
            trace_text(QT_TRANSLATE_NOOP("trace",
                                         "the trace is in format %1.%2, newer than this program reads (%3.x); a newer "
                                         "zova3 reads it"))
                .arg(h.major)
                .arg(h.minor)
                .arg(format_major),
            true};
    }
    h.program = o.value("program").toString().toStdString();
    h.program_version = o.value("program_version").toString().toStdString();
    h.start = o.value("start").toString().toStdString();
    if (o.value("interface").isObject()) {
        h.unit = identity_of(o.value("interface").toObject());
        if (!h.unit) {
            return header_problem{trace_text(QT_TRANSLATE_NOOP(
                "trace", "its \"interface\" field lacks path, vendor, product, version or a length"))};
        }
    }
    for (const QJsonValue& w : o.value("command").toArray()) {
        h.command.push_back(w.toString().toStdString());
    }
    return std::nullopt;
}

std::optional<QString> read_event(const QJsonObject& o, event& e)
{
    if (!o.value("e").isString()) {
        return trace_text(QT_TRANSLATE_NOOP("trace", "no \"e\" field"));
    }
    const auto t = whole(o.value("t"), 9007199254740992.0);
    if (!t) {
        return trace_text(QT_TRANSLATE_NOOP("trace", "no \"t\" field with its time in microseconds"));
    }
    e.t = *t;
    const QString kind = o.value("e").toString();
    if (kind == "out" || kind == "in") {
        e.kind = kind == "out" ? event_kind::out : event_kind::in;
        const auto bytes = from_hex(o.value("data").toString());
        if (!bytes || bytes->empty()) {
            return trace_text(QT_TRANSLATE_NOOP("trace", "its \"data\" field is not a report in hexadecimal"));
        }
        e.bytes = *bytes;
        if (e.kind == event_kind::in) {
            const auto n = whole(o.value("n"), longest_report);
            const auto wait = whole(o.value("wait"), 9007199254740992.0);
            if (!n || *n < e.bytes.size() || !wait) {
                return trace_text(
                    QT_TRANSLATE_NOOP("trace", "an input report needs \"n\" (at least its bytes) and \"wait\""));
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
            return trace_text(QT_TRANSLATE_NOOP("trace", "a timed-out read needs \"wait\""));
        }
        e.wait = *wait;
        return std::nullopt;
    }
    if (kind == "discover") {
        e.kind = event_kind::discover;
        for (const QJsonValue& p : o.value("paths").toArray()) {
            e.paths.push_back(p.toString().toStdString());
        }
        return std::nullopt;
    }
    if (kind == "found") {
        e.kind = event_kind::found;
        const auto id = identity_of(o);
        if (!id) {
            return trace_text(
                QT_TRANSLATE_NOOP("trace", "a found unit needs path, vendor, product, version and both lengths"));
        }
        e.unit = *id;
        return std::nullopt;
    }
    if (kind == "lost") {
        e.kind = event_kind::lost;
        return std::nullopt;
    }
    return trace_text(QT_TRANSLATE_NOOP("trace", "unknown event \"%1\" in its \"e\" field")).arg(kind);
}

}  // namespace

std::string_view kind_name(event_kind k)
{
    switch (k) {
    case event_kind::discover:
        return "discover";
    case event_kind::found:
        return "found";
    case event_kind::out:
        return "out";
    case event_kind::in:
        return "in";
    case event_kind::timeout:
        return "timeout";
    case event_kind::lost:
        return "lost";
    }
    return "unknown";
}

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
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())));
        // Each line is one JSON object: the first the header, the others events.
        const auto fail = [&](const char* what, const QString& why) {
            return read_result{std::nullopt, trace_text(what).arg(QString::number(line_number), why).toStdString()};
        };
        const char* what = have_header ? QT_TRANSLATE_NOOP("trace", "line %1 is not a trace event: %2")
                                       : QT_TRANSLATE_NOOP("trace", "line %1 is not a trace header: %2");
        if (!doc.isObject()) {
            return fail(what, trace_text(QT_TRANSLATE_NOOP("trace", "not one JSON object")));
        }
        if (!have_header) {
            if (const auto problem = read_header(doc.object(), f.head)) {
                return problem->newer ? fail(QT_TRANSLATE_NOOP("trace", "line %1: %2"), problem->why)
                                      : fail(what, problem->why);
            }
            have_header = true;
            continue;
        }
        event e;
        if (const auto why = read_event(doc.object(), e)) {
            return fail(what, *why);
        }
        if (e.kind == event_kind::found && !f.head.unit) {
            f.head.unit = e.unit;
        }
        f.events.push_back(std::move(e));
    }
    if (!have_header) {
        return {std::nullopt, trace_text(QT_TRANSLATE_NOOP("trace", "an empty trace: no header line")).toStdString()};
    }
    // Output reports are recorded without their zero fill.
    if (f.head.unit) {
        for (event& e : f.events) {
            if (e.kind == event_kind::out && e.bytes.size() < f.head.unit->output_length) {
                e.bytes.resize(f.head.unit->output_length, 0);
            }
        }
    }
    return {std::move(f), {}};
}

read_result read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {
            std::nullopt,
            trace_text(QT_TRANSLATE_NOOP("trace", "cannot read %1")).arg(QString::fromStdString(path)).toStdString()};
    }
    std::ostringstream text;
    text << in.rdbuf();
    read_result r = parse(text.str());
    if (!r.ok) {
        r.error = path + ": " + r.error;
    }
    return r;
}

void append_hex(std::string& out, std::span<const std::uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::size_t n = bytes.size();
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
                data_left = data_frames_announced(e.bytes);
            }
        } else if ((e.kind == event_kind::in || e.kind == event_kind::timeout) && !all.empty()) {
            all.back().answers.push_back(i);
        } else if (e.kind == event_kind::lost) {
            data_left = 0;
        }
    }
    return all;
}

std::string exchange_line(const file& f, const exchange& x)
{
    const event& out = f.events[x.out];
    std::span<const std::uint8_t> reply;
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
    std::snprintf(time, sizeof time, "%10.3f  ", static_cast<double>(out.t) / 1000.0);
    std::string line = time + decode_report(out.bytes, reply, x.data);
    if (replies > 1) {
        line += " (" + std::to_string(replies) + " reports)";
    }
    if (empty > 0 && replies == 0) {
        line += " => no reply";
    }
    if (!x.answers.empty()) {
        char wait[48];
        std::snprintf(wait, sizeof wait, " [%.1f ms]", static_cast<double>(waited) / 1000.0);
        line += wait;
    }
    return line;
}

}  // namespace devicelink::trace
