/*
 * Provides the part every descriptor backend shares: a map from handles to open interfaces, each
 * counting the handles that share its descriptor. A backend adds interfaces through keep or share.
 * The final methods here find the handle and leave the bytes themselves to the backend's
 * send_report, receive, take_waiting and gone_error.
 */
#include "devicelink/transport/fd_platform.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

namespace devicelink {

readiness wait_for_report(int fd, int timeout_ms)
{
    using clock = std::chrono::steady_clock;
    // The deadline is fixed once, so a poll restarted after a signal gets only the time left. A
    // negative remainder is clamped to 0, because a negative timeout would make poll wait forever.
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (r > 0) {
            // A report queued before the other side left is still delivered.
            if ((p.revents & POLLIN) != 0) {
                return readiness::report;
            }
            // Without POLLIN, a hang-up or error means gone; anything else reads as nothing.
            return (p.revents & (POLLHUP | POLLERR)) != 0 ? readiness::gone : readiness::nothing;
        }
        // A timeout, or any failure other than an interrupted call, gives nothing.
        if (r == 0 || errno != EINTR) {
            return readiness::nothing;
        }
    }
}

fd_platform::~fd_platform()
{
    for (auto& [handle, opened] : open_) {
        ::close(opened.fd);
    }
}

int fd_platform::keep(open_interface opened)
{
    // Handles count up from 0 and are not reused after close.
    const int handle = next_handle_++;
    open_.emplace(handle, std::move(opened));
    return handle;
}

int fd_platform::share(const std::string& path)
{
    // The first interface opened at that path gains a reference, and it is closed only with its
    // last handle.
    for (auto& [handle, opened] : open_) {
        if (opened.path == path) {
            ++opened.references;
            return handle;
        }
    }
    return -1;
}

bool fd_platform::get_attributes(int handle, hid_attributes& out)
{
    const auto it = open_.find(handle);
    if (it == open_.end()) {
        return false;
    }
    out = it->second.attributes;
    return true;
}

bool fd_platform::get_report_lengths(int handle, report_lengths& out)
{
    const auto it = open_.find(handle);
    if (it == open_.end()) {
        return false;
    }
    out = it->second.lengths;
    // The lengths are copied either way, but only both non-zero count as success.
    return out.input > 0 && out.output > 0;
}

bool fd_platform::write(int handle, std::span<const std::uint8_t> report)
{
    const auto it = open_.find(handle);
    if (it == open_.end()) {
        return true;
    }
    ssize_t sent = -1;
    do {
        sent = send_report(it->second.fd, report);
    } while (sent < 0 && errno == EINTR);
    // Only a failure that gone_error names makes write return false; other failures count as sent.
    return !(sent < 0 && gone_error(errno));
}

int fd_platform::read(int handle, std::span<std::uint8_t> buffer, int timeout_ms)
{
    const auto it = open_.find(handle);
    if (it == open_.end() || buffer.empty()) {
        return 0;
    }
    switch (wait_for_report(it->second.fd, timeout_ms)) {
    case readiness::gone:
        return -1;
    case readiness::nothing:
        return 0;
    case readiness::report:
        break;
    }
    // receive expects a zeroed buffer, so short reports end in zeros.
    std::fill(buffer.begin(), buffer.end(), 0);
    return receive(it->second, buffer);
}

void fd_platform::discard_pending(int handle)
{
    const auto it = open_.find(handle);
    if (it == open_.end() || !it->second.drainable) {
        return;
    }
    std::array<std::uint8_t, 4096> sink{};
    // At most 1024 takes of 4096 bytes, so a source that never runs dry cannot hold this loop
    // forever.
    for (int i = 0; i < 1024; ++i) {
        if (take_waiting(it->second.fd, sink) <= 0) {
            break;
        }
    }
}

bool fd_platform::gone(int handle)
{
    const auto it = open_.find(handle);
    if (it == open_.end()) {
        return false;
    }
    // A removed hidraw node and a socket whose unit has stopped both hang up;
    // a reply left over from before counts for nothing then.
    pollfd p{it->second.fd, POLLIN, 0};
    // A zero timeout only looks at the present state.
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void fd_platform::close(int handle)
{
    const auto it = open_.find(handle);
    if (it == open_.end()) {
        return;
    }
    // Each close drops one reference; the descriptor is closed and the entry erased only at the
    // last one.
    if (--it->second.references > 0) {
        return;
    }
    ::close(it->second.fd);
    open_.erase(it);
}

}  // namespace devicelink
