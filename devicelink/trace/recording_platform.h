// A HID platform that records everything the link exchanges through another
// one into a trace (docs/trace-format.md), as the session goes. The link, the
// flash routines and the windows do not know it is there.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devicelink/hid_platform.h"

namespace devicelink {

// What the headers of the traces this program records name as their program;
// Qt programs take it from the application (devicelink/trace/qt/). When not
// set, the name the program was started by and no version.
void set_recording_program(std::string name, std::string version);

// Calls its flush about once a second while the program waits for events, as
// long as it lives, so that an idle session's trace is on disk too.
class flush_timer {
public:
    virtual ~flush_timer() = default;
};
// Makes the flush timer of each recorder; without one (plain programs), a
// recorder writes as events come and at its end.
using flush_timer_maker = std::function<std::unique_ptr<flush_timer>(std::function<void()> flush)>;
void set_flush_timer_maker(flush_timer_maker maker);

class recording_platform final : public hid_platform {
public:
    // Opens the trace file; when it cannot be written, says so in one line on
    // stderr and records nothing (active() is false).
    // command: zova3's command words for the header (empty for the windows).
    recording_platform(hid_platform& inner, const std::string& trace_path, std::vector<std::string> command = {});
    ~recording_platform() override;
    recording_platform(const recording_platform&) = delete;
    recording_platform& operator=(const recording_platform&) = delete;

    bool active() const { return fd_ >= 0; }
    // Writes what is buffered; done at least once a second while events come,
    // by a timer while none do, and at the end.
    void flush();

    std::vector<std::string> list_interfaces() override;
    std::optional<interface_identity> identify(const std::string& path) override;
    int open(const std::string& path) override;
    int open_for_reading(const std::string& path) override;
    bool get_attributes(int handle, hid_attributes& out) override;
    bool get_report_lengths(int handle, report_lengths& out) override;
    bool write(int handle, std::span<const std::uint8_t> report) override;
    int read(int handle, std::span<std::uint8_t> buffer, int timeout_ms) override;
    void discard_pending(int handle) override;
    bool gone(int handle) override;
    void close(int handle) override;

private:
    using clock = std::chrono::steady_clock;
    struct opened {
        std::string path;
        hid_attributes attributes;
        report_lengths lengths;
    };

    std::uint64_t since_start(clock::time_point at) const;
    void begin_event(const char* kind, clock::time_point at);
    void end_event(clock::time_point at);
    void write_header(const opened* unit);
    void lost(clock::time_point at);

    hid_platform& inner_;
    int fd_ = -1;
    std::string path_;
    std::string buffer_;
    bool header_written_ = false;
    clock::time_point start_;
    clock::time_point last_flush_;
    std::string start_text_;
    std::vector<std::string> command_;
    std::map<int, opened> opened_;
    std::unique_ptr<flush_timer> timer_;
};

}  // namespace devicelink
