// HID interfaces that are open file descriptors, each with the identity and
// report lengths learnt when it was opened. The handle table, writing, waiting
// for a report and closing are the same for every such backend; a backend only
// says how it opens an interface and how bytes cross its descriptor.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

#include "devicelink/hid_platform.h"

namespace devicelink {

enum class readiness { report, nothing, gone };

// Waits at most timeout_ms until a report can be read from fd, restarting
// after signals without extending the limit.
readiness wait_for_report(int fd, int timeout_ms);

class fd_platform : public hid_platform {
public:
    ~fd_platform() override;
    fd_platform(const fd_platform&) = delete;
    fd_platform& operator=(const fd_platform&) = delete;

    bool get_attributes(int handle, hid_attributes& out) final;
    bool get_report_lengths(int handle, report_lengths& out) final;
    bool write(int handle, std::span<const std::uint8_t> report) final;
    int read(int handle, std::span<std::uint8_t> buffer, int timeout_ms) final;
    void discard_pending(int handle) final;
    bool gone(int handle) final;
    void close(int handle) final;

protected:
    fd_platform() = default;

    struct open_interface {
        int fd = -1;
        hid_attributes attributes;
        report_lengths lengths;
        std::string path;
        // False when reports arrive without their report ID byte.
        bool numbered_reports = true;
        // Only a descriptor that never blocks may be drained.
        bool drainable = true;
        // Handles sharing this descriptor; it is closed with the last of them.
        int references = 1;
    };

    // Takes ownership of an opened descriptor and returns its new handle.
    int keep(open_interface opened);
    // Another handle on the interface open at path (the same one, counted
    // twice); -1 when it is not open.
    int share(const std::string& path);

private:
    // The failures with which the descriptor says the interface has gone.
    virtual bool gone_error(int error) const = 0;
    // One attempt at sending a whole report, as write(2) answers.
    virtual ssize_t send_report(int fd, std::span<const std::uint8_t> report) = 0;
    // Takes the report that is known to be waiting into buffer (already
    // zeroed); answers as read() does.
    virtual int receive(const open_interface& opened, std::span<std::uint8_t> buffer) = 0;
    // Takes whatever is waiting without blocking, as read(2) answers.
    virtual ssize_t take_waiting(int fd, std::span<std::uint8_t> sink) = 0;

    std::map<int, open_interface> open_;
    int next_handle_ = 0;
};

}  // namespace devicelink
