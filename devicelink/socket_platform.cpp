/*
 * Lets virtual units, reached over Unix SOCK_SEQPACKET sockets, be used through hid_platform
 * handles. open connects to a unit and waits up to a second for its greeting. It decodes the
 * greeting into attributes and report lengths and files the connection under a new handle.
 * open_for_reading hands back that same handle and counts one more reference, so close shuts the
 * socket only when both holders have released it. Each read or write moves one whole message. A
 * closed unit shows as -1 from read and false from write; other failures look like an empty read
 * or a successful write.
 */
#include "devicelink/socket_platform.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

#include "devicelink/virtual_units.h"

namespace devicelink {

namespace {

// The failures with which a socket says the unit has closed its end.
bool gone_errno(int e)
{
    return e == EPIPE || e == ECONNRESET || e == ENOTCONN;
}

enum class readiness { message, nothing, gone };

// poll() for one message, restarting after signals without extending the limit.
readiness wait_for_message(int fd, int timeout_ms)
{
    using clock = std::chrono::steady_clock;
    // The deadline is fixed once, so a wait interrupted by a signal resumes with only what
    // remains: with 1000 ms and a signal at 400 ms, the next poll gets about 600 ms.
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        // Remaining time is clamped at 0, so a restart past the deadline, or a negative
        // timeout_ms, polls without blocking instead of handing poll a negative, endless timeout.
        const int r = ::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (r > 0) {
            // Messages sent before the unit closed its end are still delivered.
            if ((p.revents & POLLIN) != 0) {
                return readiness::message;
            }
            // A hang-up or error with no data waiting means the unit is gone; any other event
            // counts as no message.
            return (p.revents & (POLLHUP | POLLERR)) != 0 ? readiness::gone : readiness::nothing;
        }
        // A timeout and any failure other than EINTR both report nothing, leaving the caller to
        // try again later.
        if (r == 0 || errno != EINTR) {
            return readiness::nothing;
        }
    }
}

}  // namespace

socket_platform::~socket_platform()
{
    // Every connection still held is closed here, whatever its reference count.
    for (auto& [handle, c] : connections_) {
        ::close(c.fd);
    }
}

std::vector<std::string> socket_platform::list_interfaces()
{
    return list_virtual_units();
}

int socket_platform::open(const std::string& path)
{
    sockaddr_un address{};
    // seqpacket_socket also fills address, which connect then uses.
    const int fd = seqpacket_socket(path, address);
    if (fd < 0) {
        return -1;
    }
    // The greeting must arrive within 1000 ms of connecting and fit in these 64 bytes; recv cannot
    // block because poll has just reported a message.
    std::array<std::uint8_t, 64> message{};
    ssize_t got = -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        wait_for_message(fd, 1000) == readiness::message) {
        got = ::recv(fd, message.data(), message.size(), MSG_DONTWAIT);
    }
    // Only a nonempty greeting that decode_greeting accepts yields a connection; on any failure
    // the socket is closed and nothing is stored.
    const auto g = got > 0 ? decode_greeting({message.data(), static_cast<std::size_t>(got)}) : std::nullopt;
    if (!g) {
        ::close(fd);
        return -1;
    }
    connection c;
    c.fd = fd;
    c.path = path;
    c.attributes = {g->vendor, g->product, g->version};
    c.lengths = {g->input_length, g->output_length};
    // Handles count up from 0 and are not handed out again after a close.
    const int handle = next_handle_++;
    connections_.emplace(handle, std::move(c));
    return handle;
}

int socket_platform::open_for_reading(const std::string& path)
{
    // One connection serves both opens of a virtual unit.
    for (auto& [handle, c] : connections_) {
        // Matching is by path, so this returns the handle open gave and raises references to 2; a
        // path never opened gives -1.
        if (c.path == path) {
            ++c.references;
            return handle;
        }
    }
    return -1;
}

bool socket_platform::get_attributes(int handle, hid_attributes& out)
{
    const auto it = connections_.find(handle);
    if (it == connections_.end()) {
        return false;
    }
    out = it->second.attributes;
    return true;
}

bool socket_platform::get_report_lengths(int handle, report_lengths& out)
{
    const auto it = connections_.find(handle);
    if (it == connections_.end()) {
        return false;
    }
    out = it->second.lengths;
    // out receives the lengths either way, but the call succeeds only when the greeting gave both
    // of them as nonzero.
    return out.input > 0 && out.output > 0;
}

bool socket_platform::write(int handle, std::span<const std::uint8_t> report)
{
    const auto it = connections_.find(handle);
    if (it == connections_.end()) {
        return true;
    }
    ssize_t sent = -1;
    do {
        // MSG_NOSIGNAL makes a closed peer fail with EPIPE instead of raising SIGPIPE; EINTR
        // repeats the send.
        sent = ::send(it->second.fd, report.data(), report.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    // Only errors meaning the unit closed its end make this false; any other send error still
    // returns true.
    return !(sent < 0 && gone_errno(errno));
}

int socket_platform::read(int handle, std::span<std::uint8_t> buffer, int timeout_ms)
{
    const auto it = connections_.find(handle);
    if (it == connections_.end() || buffer.empty()) {
        return 0;
    }
    const int fd = it->second.fd;
    switch (wait_for_message(fd, timeout_ms)) {
    case readiness::gone:
        return -1;
    case readiness::nothing:
        return 0;
    case readiness::message:
        break;
    }
    // Zeroed first, so bytes past a short message read as 0: a 10-byte message in a 64-byte buffer
    // leaves the last 54 bytes at 0.
    std::fill(buffer.begin(), buffer.end(), 0);
    const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got == 0) {
        // The unit never sends an empty message: this is the end of the connection.
        return -1;
    }
    if (got < 0) {
        // A closed connection gives -1; anything else, such as no message after all, gives 0.
        return gone_errno(errno) ? -1 : 0;
    }
    return static_cast<int>(got);
}

void socket_platform::discard_pending(int handle)
{
    const auto it = connections_.find(handle);
    if (it == connections_.end()) {
        return;
    }
    std::array<std::uint8_t, 4096> sink{};
    // At most 1024 messages of up to 4096 bytes each are dropped, stopping at the first empty
    // queue, error or end of connection, so a unit that keeps sending cannot hold the caller here.
    for (int i = 0; i < 1024; ++i) {
        if (::recv(it->second.fd, sink.data(), sink.size(), MSG_DONTWAIT) <= 0) {
            break;
        }
    }
}

void socket_platform::close(int handle)
{
    const auto it = connections_.find(handle);
    if (it == connections_.end()) {
        return;
    }
    // After open and open_for_reading the count is 2: the first close only lowers it, the second
    // closes the socket and forgets the handle.
    if (--it->second.references > 0) {
        return;
    }
    ::close(it->second.fd);
    connections_.erase(it);
}

}  // namespace devicelink
