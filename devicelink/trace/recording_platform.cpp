#include "devicelink/trace/recording_platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "devicelink/trace/trace_file.h"

namespace devicelink {

namespace {

constexpr auto flush_period = std::chrono::seconds(1);

void append_number(std::string& out, std::uint64_t v)
{
    char digits[24];
    const auto [end, ec] = std::to_chars(std::begin(digits), std::end(digits), v);
    out.append(digits, end);
}

void append_json_line(std::string& out, const QJsonObject& o)
{
    out += QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
    out += '\n';
}

}  // namespace

recording_platform::recording_platform(hid_platform& inner, const std::string& trace_path,
                                       std::vector<std::string> command)
    : inner_(inner), path_(trace_path), start_(clock::now()), last_flush_(start_), command_(std::move(command))
{
    fd_ = ::open(trace_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        std::fprintf(stderr, "%s: cannot record to %s: %s; carrying on without recording\n",
                     qPrintable(QCoreApplication::applicationName()), trace_path.c_str(), std::strerror(errno));
        return;
    }
    start_text_ = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    buffer_.reserve(1 << 16);
    if (QCoreApplication::instance() != nullptr) {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { flush(); });
        timer_->start(std::chrono::duration_cast<std::chrono::milliseconds>(flush_period));
    }
}

recording_platform::~recording_platform()
{
    if (fd_ >= 0) {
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
    QJsonObject h{
        {"format", QString::fromLatin1(trace::format_name.data(), trace::format_name.size())},
        {"version", QString("%1.%2").arg(trace::format_major).arg(trace::format_minor)},
        {"program", QCoreApplication::applicationName()},
        {"program_version", QCoreApplication::applicationVersion()},
        {"start", QString::fromStdString(start_text_)},
    };
    if (unit != nullptr) {
        h.insert("interface", QJsonObject{
                                  {"path", QString::fromStdString(unit->path)},
                                  {"vendor", unit->attributes.vendor},
                                  {"product", unit->attributes.product},
                                  {"version", unit->attributes.version},
                                  {"input_length", unit->lengths.input},
                                  {"output_length", unit->lengths.output},
                              });
    } else {
        h.insert("interface", QJsonValue());
    }
    if (!command_.empty()) {
        QJsonArray words;
        for (const std::string& w : command_) {
            words.append(QString::fromStdString(w));
        }
        h.insert("command", words);
    }
    std::string line;
    append_json_line(line, h);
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
    last_flush_ = clock::now();
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            std::fprintf(stderr, "%s: cannot write to %s: %s; recording stops here\n",
                         qPrintable(QCoreApplication::applicationName()), path_.c_str(), std::strerror(errno));
            ::close(fd_);
            fd_ = -1;
            timer_.reset();
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void recording_platform::begin_event(const char* kind, clock::time_point at)
{
    buffer_ += "{\"t\":";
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
        QJsonArray list;
        for (const std::string& p : paths) {
            list.append(QString::fromStdString(p));
        }
        QJsonObject o{{"t", static_cast<double>(since_start(at))}, {"e", "discover"}, {"paths", list}};
        append_json_line(buffer_, o);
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
            append_json_line(buffer_, QJsonObject{
                                          {"t", static_cast<double>(since_start(at))},
                                          {"e", "found"},
                                          {"path", QString::fromStdString(o.path)},
                                          {"vendor", o.attributes.vendor},
                                          {"product", o.attributes.product},
                                          {"version", o.attributes.version},
                                          {"input_length", o.lengths.input},
                                          {"output_length", o.lengths.output},
                                      });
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
        append_number(buffer_, since_start(at) - since_start(began));
        buffer_ += ",\"n\":";
        append_number(buffer_, static_cast<std::uint64_t>(got));
        buffer_ += ",\"data\":\"";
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

void recording_platform::close(int handle)
{
    opened_.erase(handle);
    inner_.close(handle);
}

}  // namespace devicelink
