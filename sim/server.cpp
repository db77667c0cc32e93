/*
 * Serves a live simulated unit to any number of connected programs. listen_on creates the socket
 * with owner-only access. serve polls the listening socket and every connection together. Each
 * received report passes through the link pacing into the unit while guard is held, and all queued
 * replies are then broadcast to every connection. New connections are greeted with the configured
 * identity. The remaining functions derive and check the socket's directory.
 */
#include "sim/server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "devicelink/transport/virtual_units.h"
#include "sim/link_pace.h"

namespace sim {

namespace {

constexpr int poll_period_ms = 50;

// Like a hidraw node, every input report goes to every program that has the
// unit open.
void send_pending(unit& u, const std::vector<int>& fds, link_timing& t)
{
    // The queue is drained one reply at a time, each paced by wait_outbound. A send that fails on
    // one connection does not stop delivery to the others.
    while (!u.replies.empty()) {
        wait_outbound(u, t);
        const report& r = u.replies.front();
        for (const int fd : fds) {
            ::send(fd, r.data(), r.size(), MSG_NOSIGNAL);
        }
        u.replies.pop_front();
    }
}

bool greet(unit& u, int fd, std::mutex& guard)
{
    // guard is held while u.opt is read to build the greeting.
    std::lock_guard lock(guard);
    const auto greeting = devicelink::encode_greeting(
        {u.opt.vendor, u.opt.product, u.opt.version, u.opt.input_length, u.opt.output_length});
    return ::send(fd, greeting.data(), greeting.size(), MSG_NOSIGNAL) >= 0;
}

}  // namespace

int listen_on(const std::string& socket_path)
{
    sockaddr_un address{};
    const int fd = devicelink::seqpacket_socket(socket_path, address);
    if (fd < 0) {
        return -1;
    }
    ::unlink(socket_path.c_str());
    // The socket is born readable and writable by this account only: a mode
    // set after bind would leave a moment in which anyone could connect.
    const mode_t old_mask = ::umask(0177);
    // umask 0177 clears group, other and owner-execute bits, so the socket is created with mode
    // 0600.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::umask(old_mask);
    // 4 is the listen backlog, the number of pending connections the kernel may queue.
    if (!bound || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string socket_directory(const std::string& socket_path)
{
    const std::size_t slash = socket_path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // Examples: "s" gives ".", "/s" gives "/", and "run/u/s" gives "run/u".
    return slash == 0 ? "/" : socket_path.substr(0, slash);
}

bool socket_directory_trusted(const std::string& socket_path)
{
    return devicelink::virtual_unit_directory_trusted(socket_directory(socket_path));
}

void serve(unit& u, int listen_fd, const std::atomic<bool>& stop, std::mutex& guard)
{
    std::vector<int> connections;
    std::vector<std::uint8_t> message(65536);
    // One unit, one link: its pace holds for all the programs together.
    link_timing timing;
    while (!stop.load()) {
        // The poll set is rebuilt on each pass: index 0 is the listening socket, and the rest
        // follow connections in order.
        std::vector<pollfd> watched{{listen_fd, POLLIN, 0}};
        for (const int fd : connections) {
            watched.push_back({fd, POLLIN, 0});
        }
        const int r = ::poll(watched.data(), watched.size(), poll_period_ms);
        if (r < 0 && errno != EINTR) {
            break;
        }
        if (r <= 0) {
            continue;
        }
        std::vector<int> closed;
        for (std::size_t i = 1; i < watched.size(); ++i) {
            if (watched[i].revents == 0) {
                continue;
            }
            // MSG_DONTWAIT keeps the read from blocking. EAGAIN or EINTR leave the connection
            // open, while end of stream or any other error marks it for closing.
            const ssize_t got = ::recv(watched[i].fd, message.data(), message.size(), MSG_DONTWAIT);
            if (got <= 0) {
                if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                    closed.push_back(watched[i].fd);
                }
                continue;
            }
            take_inbound(u, timing);
            // The lock is held from the moment the report is handed to the unit until its replies
            // have been sent.
            std::unique_lock lock(guard);
            // The sockets hold what comes while the unit is busy, as the USB host would.
            receive_paced(u, lock, timing, {message.data(), static_cast<std::size_t>(got)});
            send_pending(u, connections, timing);
        }
        // Connections are closed only after the read loop, so descriptors in watched stay valid
        // throughout the pass.
        for (const int fd : closed) {
            ::close(fd);
            std::erase(connections, fd);
        }
        // Accepting after the reads means a new connection gets its greeting before any broadcast
        // reaches it.
        if (watched[0].revents != 0) {
            const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                if (greet(u, fd, guard)) {
                    connections.push_back(fd);
                } else {
                    ::close(fd);
                }
            }
        }
    }
    for (const int fd : connections) {
        ::close(fd);
    }
}

std::string default_socket_path()
{
    const std::string directory = devicelink::virtual_unit_directory();
    ::mkdir(directory.c_str(), 0700);
    return directory + "/zova3-sim.sock";
}

}  // namespace sim
