/*
 * Records a trace of another hid_platform while forwarding every call to it. Discoveries, the
 * found unit, writes, reads, timeouts and losses each become one JSON line in buffer_. The header
 * goes in front of the buffer once the unit is found, or at the first flush. After that, the
 * buffer goes to the file whenever an event ends a second or more after the last flush, on each
 * timer tick and at destruction. If the file cannot be opened or written, fd_ is -1 and every call
 * simply passes through.
 */
#include "devicelink/trace/recording_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "devicelink/trace/json_writer.h"
#include "devicelink/trace/trace_file.h"

namespace devicelink {

namespace {

using trace::append_json_string;

constexpr auto flush_period = std::chrono::seconds(1);

void append_number(std::string& out, std::uint64_t v)
{
    // Room for the 20 digits of the largest 64-bit value.
    char digits[24];
    const auto [end, ec] = std::to_chars(std::begin(digits), std::end(digits), v);
    out.append(digits, end);
}

std::string program_name;
std::string program_version;
bool program_set = false;
flush_timer_maker timer_maker;

// The program as traces and messages name it.
const char* recording_program()
{
    if (program_set) {
        return program_name.c_str();
    }
#ifdef __GLIBC__
    // Without a set name, glibc's short invocation name is used, and elsewhere the name is empty.
    return program_invocation_short_name;
#else
    return "";
#endif
}

// "name":, the comma before it when it is not the object's first member.
void append_key(std::string& out, std::string_view name)
{
    // out must not be empty: every object is begun with '{', so the first member gets no comma.
    if (out.back() != '{') {
        out += ',';
    }
    append_json_string(out, name);
    out += ':';
}

void append_member(std::string& out, std::string_view name, std::uint64_t v)
{
    append_key(out, name);
    append_number(out, v);
}

void append_member(std::string& out, std::string_view name, std::string_view text)
{
    append_key(out, name);
    append_json_string(out, text);
}

void append_members(std::string& out, std::string_view name, const std::vector<std::string>& texts)
{
    append_key(out, name);
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        append_json_string(out, texts[i]);
    }
    out += ']';
}

// UTC with milliseconds, as ISO 8601 writes it: 2024-05-01T09:30:00.250Z.
std::string utc_now()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[64];
    // Before the epoch the remainder is negative, so 1000 is added to keep the milliseconds
    // between 0 and 999.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms < 0 ? ms + 1000 : ms));
    return text;
}

}  // namespace

void set_recording_program(std::string name, std::string version)
{
    program_name = std::move(name);
    program_version = std::move(version);
    program_set = true;
}

void set_flush_timer_maker(flush_timer_maker maker)
{
    timer_maker = std::move(maker);
}

recording_platform::recording_platform(hid_platform& inner, const std::string& trace_path,
                                       std::vector<std::string> command)
    : inner_(inner), path_(trace_path), start_(clock::now()), last_flush_(start_), command_(std::move(command))
{
    // O_TRUNC replaces any earlier trace at the same path.
    fd_ = ::open(trace_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        std::fprintf(stderr, "%s: cannot record to %s: %s; carrying on without recording\n", recording_program(),
                     trace_path.c_str(), std::strerror(errno));
        return;
    }
    start_text_ = utc_now();
    buffer_.reserve(1 << 16);
    if (timer_maker) {
        // The timer calls back into this object; it is held in timer_, so it goes with the object.
        timer_ = timer_maker([this] { flush(); });
    }
}

recording_platform::~recording_platform()
{
    if (fd_ >= 0) {
        // A trace whose unit was never found still gets a header, with a null interface.
        flush();
        ::close(fd_);
    }
}

std::uint64_t recording_platform::since_start(clock::time_point at) const
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(at - start_).count());
}

void recording_platform::write_header(const opened* unit)
{
    // Members in the order of their names, as the trace has always had them.
    std::string line = "{";
    if (!command_.empty()) {
        append_members(line, "command", command_);
    }
    append_member(line, "format", trace::format_name);
    append_key(line, "interface");
    if (unit != nullptr) {
        line += '{';
        append_member(line, "input_length", unit->lengths.input);
        append_member(line, "output_length", unit->lengths.output);
        append_member(line, "path", unit->path);
        append_member(line, "product", unit->attributes.product);
        append_member(line, "vendor", unit->attributes.vendor);
        append_member(line, "version", unit->attributes.version);
        line += '}';
    } else {
        line += "null";
    }
    append_member(line, "program", recording_program());
    append_member(line, "program_version", program_version);
    append_member(line, "start", start_text_);
    append_member(line, "version", std::to_string(trace::format_major) + '.' + std::to_string(trace::format_minor));
    line += "}\n";
    // Inserted at the front, so lines buffered before the header, such as discover lines, end up
    // after it in the file.
    buffer_.insert(0, line);
    header_written_ = true;
}

void recording_platform::flush()
{
    if (fd_ < 0) {
        return;
    }
    if (!header_written_) {
        write_header(nullptr);
    }
    // Taken before writing, so the next flush by time is due a second after this one began.
    last_flush_ = clock::now();
    std::size_t done = 0;
    while (done < buffer_.size()) {
        // Partial writes continue from where they stopped, and EINTR retries.
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A failure or a zero-byte write ends recording: the file is closed, the timer dropped,
        // and with fd_ at -1 the calls after this pass straight through.
        if (n <= 0) {
            std::fprintf(stderr, "%s: cannot write to %s: %s; recording stops here\n", recording_program(),
                         path_.c_str(), std::strerror(errno));
            ::close(fd_);
            fd_ = -1;
            timer_.reset();
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The buffer is emptied even when recording has just stopped, so nothing is kept for a file
    // that is closed.
    buffer_.clear();
}

void recording_platform::begin_event(const char* kind, clock::time_point at)
{
    buffer_ += "{\"t\":";
    // t is in microseconds since the recording began.
    append_number(buffer_, since_start(at));
    buffer_ += ",\"e\":\"";
    buffer_ += kind;
    buffer_ += '"';
}

void recording_platform::end_event(clock::time_point at)
{
    buffer_ += "}\n";
    // Only the header waits for the unit; once it is out, nothing sits in
    // memory longer than a second.
    if (header_written_ && at - last_flush_ >= flush_period) {
        flush();
    }
}

void recording_platform::lost(clock::time_point at)
{
    begin_event("lost", at);
    end_event(at);
}

std::vector<std::string> recording_platform::list_interfaces()
{
    std::vector<std::string> paths = inner_.list_interfaces();
    if (fd_ >= 0) {
        const clock::time_point at = clock::now();
        buffer_ += '{';
        append_member(buffer_, "e", "discover");
        append_members(buffer_, "paths", paths);
        append_member(buffer_, "t", since_start(at));
        buffer_ += "}\n";
    }
    return paths;
}

std::optional<interface_identity> recording_platform::identify(const std::string& path)
{
    return inner_.identify(path);
}

int recording_platform::open(const std::string& path)
{
    const int handle = inner_.open(path);
    if (handle >= 0) {
        // attributes and lengths start empty; get_attributes and get_report_lengths on this handle
        // fill them in for the header and the found line.
        opened_[handle] = {path, {}, {}};
    }
    return handle;
}

int recording_platform::open_for_reading(const std::string& path)
{
    const int handle = inner_.open_for_reading(path);
    if (handle < 0 || fd_ < 0) {
        return handle;
    }
    // The link opens an interface for reading only when it takes it as its unit.
    for (const auto& [h, o] : opened_) {
        if (o.path == path) {
            if (!header_written_) {
                write_header(&o);
            }
            const clock::time_point at = clock::now();
            buffer_ += '{';
            append_member(buffer_, "e", "found");
            append_member(buffer_, "input_length", o.lengths.input);
            append_member(buffer_, "output_length", o.lengths.output);
            append_member(buffer_, "path", o.path);
            append_member(buffer_, "product", o.attributes.product);
            append_member(buffer_, "t", since_start(at));
            append_member(buffer_, "vendor", o.attributes.vendor);
            append_member(buffer_, "version", o.attributes.version);
            buffer_ += "}\n";
            flush();
            break;
        }
    }
    return handle;
}

bool recording_platform::get_attributes(int handle, hid_attributes& out)
{
    const bool ok = inner_.get_attributes(handle, out);
    if (ok) {
        if (const auto it = opened_.find(handle); it != opened_.end()) {
            it->second.attributes = out;
        }
    }
    return ok;
}

bool recording_platform::get_report_lengths(int handle, report_lengths& out)
{
    const bool ok = inner_.get_report_lengths(handle, out);
    if (ok) {
        if (const auto it = opened_.find(handle); it != opened_.end()) {
            it->second.lengths = out;
        }
    }
    return ok;
}

bool recording_platform::write(int handle, std::span<const std::uint8_t> report)
{
    const bool ok = inner_.write(handle, report);
    if (fd_ >= 0) {
        const clock::time_point at = clock::now();
        begin_event("out", at);
        buffer_ += ",\"data\":\"";
        trace::append_hex(buffer_, report);
        buffer_ += '"';
        end_event(at);
        // The out line is recorded even when the write failed, followed by a lost line.
        if (!ok) {
            lost(at);
        }
    }
    return ok;
}

int recording_platform::read(int handle, std::span<std::uint8_t> buffer, int timeout_ms)
{
    if (fd_ < 0) {
        return inner_.read(handle, buffer, timeout_ms);
    }
    const clock::time_point began = clock::now();
    const int got = inner_.read(handle, buffer, timeout_ms);
    const clock::time_point at = clock::now();
    if (got > 0) {
        begin_event("in", at);
        buffer_ += ",\"wait\":";
        // wait is the read's duration in microseconds, the difference of two offsets from the
        // start.
        append_number(buffer_, since_start(at) - since_start(began));
        buffer_ += ",\"n\":";
        append_number(buffer_, static_cast<std::uint64_t>(got));
        buffer_ += ",\"data\":\"";
        // Only the bytes the read returned are recorded.
        trace::append_hex(buffer_, buffer.first(static_cast<std::size_t>(got)));
        buffer_ += '"';
        end_event(at);
    } else if (got == 0) {
        begin_event("timeout", at);
        buffer_ += ",\"wait\":";
        append_number(buffer_, since_start(at) - since_start(began));
        end_event(at);
    } else {
        lost(at);
    }
    return got;
}

void recording_platform::discard_pending(int handle)
{
    inner_.discard_pending(handle);
}

bool recording_platform::gone(int handle)
{
    return inner_.gone(handle);
}

void recording_platform::close(int handle)
{
    // The record is dropped before the handle is closed, so nothing can be recorded under a handle
    // that is already closed.
    opened_.erase(handle);
    inner_.close(handle);
}

}  // namespace devicelink
