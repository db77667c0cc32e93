#include "sim/gadget.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "sim/link_pace.h"

namespace sim {

namespace {

constexpr int poll_period_ms = 50;

std::string first_line(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The state of the device controller the node's gadget is bound to
// ("configured" while a host uses it); empty when it is bound to none.
std::string controller_state(dev_t node)
{
    namespace fs = std::filesystem;
    const std::string numbers = std::to_string(major(node)) + ":" + std::to_string(minor(node));
    std::error_code ec;
    for (const fs::directory_entry& gadget : fs::directory_iterator("/sys/kernel/config/usb_gadget", ec)) {
        for (const fs::directory_entry& function : fs::directory_iterator(gadget.path() / "functions", ec)) {
            if (function.path().filename().string().starts_with("hid.") &&
                first_line(function.path() / "dev") == numbers) {
                const std::string udc = first_line(gadget.path() / "UDC");
                return udc.empty() ? std::string() : first_line(fs::path("/sys/class/udc") / udc / "state");
            }
        }
    }
    return {};
}

// A bus-powered unit loses its power with its connection (the cable pulled,
// the port switched off): what it was in the middle of ends and what it had
// to say is gone; its flash keeps what was written.
void power_cycled(unit& u)
{
    u.replies.clear();
    u.data_frames_left = 0;
    u.flash.checksum_pending = false;
    u.flash.polls_left = 0;
    u.picture.next_line = 0;
}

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
    struct stat node {};
    const bool known = ::fstat(fd, &node) == 0;
    bool connected = false;
    auto next_look = std::chrono::steady_clock::now();
    while (!stop.load()) {
        bool waiting;
        {
            std::lock_guard lock(guard);
            if (known && std::chrono::steady_clock::now() >= next_look) {
                next_look = std::chrono::steady_clock::now() + std::chrono::milliseconds(poll_period_ms);
                const bool now_connected = controller_state(node.st_rdev) == "configured";
                if (connected && !now_connected) {
                    power_cycled(u);
                }
                connected = now_connected;
            }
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
                // The host's reports wait in the gadget function while the unit is busy.
                receive_paced(u, lock, timing, {message.data(), static_cast<std::size_t>(got) + 1});
            }
        }
        std::lock_guard lock(guard);
        while (!u.replies.empty() && give_reply(u, fd, timing)) {
        }
    }
}

}  // namespace sim
