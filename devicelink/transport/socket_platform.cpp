/*
 * Opens virtual units over SOCK_SEQPACKET sockets for the fd_platform base. open connects, waits
 * up to 1000 ms for the unit's greeting and takes vendor, product, version and report lengths from
 * it. Any failure along the way closes the socket and returns -1. After that, each message is
 * passed on whole as one report.
 */
#include "devicelink/transport/socket_platform.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "devicelink/transport/virtual_units.h"

namespace devicelink {

namespace {

// The failures with which a socket says the unit has closed its end.
bool gone_errno(int e)
{
    return e == EPIPE || e == ECONNRESET || e == ENOTCONN;
}

}  // namespace

std::vector<std::string> socket_platform::list_interfaces()
{
    return list_virtual_units();
}

int socket_platform::open(const std::string& path)
{
    sockaddr_un address{};
    const int fd = seqpacket_socket(path, address);
    if (fd < 0) {
        return -1;
    }
    // The greeting is read into a buffer larger than greeting_size, so a longer first message is
    // not cut down to ten bytes and is then refused by decode_greeting.
    std::array<std::uint8_t, 64> message{};
    ssize_t got = -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        wait_for_report(fd, 1000) == readiness::report) {
        got = ::recv(fd, message.data(), message.size(), MSG_DONTWAIT);
    }
    const auto g = got > 0 ? decode_greeting({message.data(), static_cast<std::size_t>(got)}) : std::nullopt;
    if (!g) {
        ::close(fd);
        return -1;
    }
    open_interface c;
    c.fd = fd;
    c.path = path;
    c.attributes = {g->vendor, g->product, g->version};
    c.lengths = {g->input_length, g->output_length};
    return keep(std::move(c));
}

int socket_platform::open_for_reading(const std::string& path)
{
    // One connection serves both opens of a virtual unit.
    return share(path);
}

bool socket_platform::gone_error(int error) const
{
    return gone_errno(error);
}

ssize_t socket_platform::send_report(int fd, std::span<const std::uint8_t> report)
{
    // MSG_NOSIGNAL makes a closed peer fail the send with EPIPE, which gone_errno recognises,
    // instead of raising SIGPIPE.
    return ::send(fd, report.data(), report.size(), MSG_NOSIGNAL);
}

int socket_platform::receive(const open_interface& opened, std::span<std::uint8_t> buffer)
{
    // Never blocks; with nothing waiting, recv fails with EAGAIN, which is not a departure error
    // and gives 0.
    const ssize_t got = ::recv(opened.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got == 0) {
        // The unit never sends an empty message: this is the end of the connection.
        return -1;
    }
    if (got < 0) {
        return gone_errno(errno) ? -1 : 0;
    }
    return static_cast<int>(got);
}

ssize_t socket_platform::take_waiting(int fd, std::span<std::uint8_t> sink)
{
    return ::recv(fd, sink.data(), sink.size(), MSG_DONTWAIT);
}

}  // namespace devicelink
