#include "sim/gadget.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "sim/link_pace.h"

namespace sim {

namespace {

constexpr int poll_period_ms = 50;

// Gives the function the oldest input report waiting. The function holds one
// report at a time until the host has polled it, as the unit's endpoint does:
// false when it is still full. A host that is gone (the port disabled, the
// gadget unbound) takes nothing, and what the unit had to say is lost with the
// connection, as a real unit's reset loses it.
bool give_reply(unit& u, int fd, link_timing& t)
{
    const report& r = u.replies.front();
    const std::size_t skip = r.empty() ? 0 : 1;  // the report ID the node does not carry
    wait_outbound(u, t);
    const ssize_t written = ::write(fd, r.data() + skip, r.size() - skip);
    if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
        return false;
    }
    u.replies.pop_front();
    return true;
}

}  // namespace

int open_gadget(const std::string& path)
{
    return ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

void serve_gadget(unit& u, int fd, const std::atomic<bool>& stop, std::mutex& guard)
{
    std::vector<std::uint8_t> message(4097);
    link_timing timing;
    while (!stop.load()) {
        bool waiting;
        {
            std::lock_guard lock(guard);
            waiting = !u.replies.empty();
        }
        pollfd watched{fd, static_cast<short>(POLLIN | (waiting ? POLLOUT : 0)), 0};
        const int r = ::poll(&watched, 1, poll_period_ms);
        if (r < 0 && errno != EINTR) {
            break;
        }
        if (r <= 0) {
            continue;
        }
        if ((watched.revents & (POLLERR | POLLHUP)) != 0) {
            // No host on the other end for now; wait for one without spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(poll_period_ms));
        }
        if ((watched.revents & POLLIN) != 0) {
            const ssize_t got = ::read(fd, message.data() + 1, message.size() - 1);
            if (got > 0) {
                message[0] = 0;
                take_inbound(u, timing);
                std::unique_lock lock(guard);
                receive_output_report(u, {message.data(), static_cast<std::size_t>(got) + 1});
                // A busy unit (an erase) reads nothing until it is done; the
                // host's reports wait in the function meanwhile.
                if (const std::chrono::microseconds busy = std::exchange(u.busy, std::chrono::microseconds{0});
                    busy.count() > 0) {
                    lock.unlock();
                    std::this_thread::sleep_for(busy);
                    lock.lock();
                    after_busy(timing);
                }
            }
        }
        std::lock_guard lock(guard);
        while (!u.replies.empty() && give_reply(u, fd, timing)) {
        }
    }
}

}  // namespace sim
