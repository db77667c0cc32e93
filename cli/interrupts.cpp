#include "cli/interrupts.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>

namespace cli {

namespace {

std::atomic<bool> requested{false};
constexpr std::array<int, 3> flash_signals{SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, 3> saved{};
int installed = 0;

void note_during_flash(int)
{
    if (!requested.exchange(true)) {
        static constexpr char text[] = "\nzova3: the flash write runs to its end first\n";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text, sizeof text - 1);
    }
}

void note_during_read_out(int)
{
    requested.store(true);
}

}  // namespace

interrupt_guard::interrupt_guard(kind k)
{
    requested.store(false);
    struct sigaction a {};
    sigemptyset(&a.sa_mask);
    if (k == kind::flash_write) {
        a.sa_handler = note_during_flash;
        installed = static_cast<int>(flash_signals.size());
    } else {
        a.sa_handler = note_during_read_out;
        a.sa_flags = SA_RESETHAND;
        installed = 1;
    }
    for (int i = 0; i < installed; ++i) {
        ::sigaction(flash_signals[static_cast<std::size_t>(i)], &a, &saved[static_cast<std::size_t>(i)]);
    }
}

interrupt_guard::~interrupt_guard()
{
    for (int i = 0; i < installed; ++i) {
        ::sigaction(flash_signals[static_cast<std::size_t>(i)], &saved[static_cast<std::size_t>(i)], nullptr);
    }
    installed = 0;
}

bool interrupt_guard::interrupted()
{
    return requested.load();
}

}  // namespace cli
