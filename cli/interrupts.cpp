/*
 * For the lifetime of an interrupt_guard, installs signal handlers that record a request to stop
 * instead of ending the process; file-scope atomics carry what the handlers set to interrupted and
 * stop_requested. The flash and package kinds catch SIGINT, SIGTERM and SIGHUP and print a
 * prepared note once. In the package kind, a second Ctrl-C also sets stop. The read_out kind
 * catches SIGINT once only, after which the default action applies again. The destructor restores
 * the saved actions.
 */
#include "cli/interrupts.h"

#include <QCoreApplication>

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <string>

namespace cli {

namespace {

std::atomic<bool> requested{false};
std::atomic<bool> stop{false};
// The order matters: the read_out kind installs only the first entry, SIGINT.
constexpr std::array<int, 3> flash_signals{SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, 3> saved{};
int installed = 0;

// The lines the handlers print, translated before a handler can run: a
// handler may only write bytes that exist already.
struct note_lines {
    std::string flash_first;
    std::string package_first;
    std::string package_stop;
};
note_lines notes;

// The text is translated and converted up front because a handler can only write bytes that
// already exist.
std::string note_line(const char* text)
{
    return ("\nzova3: " + QCoreApplication::translate("zova3", text) + "\n").toStdString();
}

void write_err(const std::string& text)
{
    // The raw write is used inside the handlers; its result is ignored.
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
}

void note_during_flash(int)
{
    // exchange returns the previous value, so only the first signal prints the note.
    if (!requested.exchange(true)) {
        write_err(notes.flash_first);
    }
}

// Only Ctrl-C counts towards stopping: a termination request (a session
// that ends, a service manager) waits for the package, as during any write.
std::atomic<int> ctrl_c{0};

void note_during_package(int signal)
{
    // fetch_add returns the count before the increment: the first Ctrl-C sees 0, the second sees 1
    // and sets stop, and a third sees 2. After a SIGTERM, two more Ctrl-Cs are still needed.
    const bool second_ctrl_c = signal == SIGINT && ctrl_c.fetch_add(1) == 1;
    if (!requested.exchange(true)) {
        write_err(notes.package_first);
    } else if (second_ctrl_c && !stop.exchange(true)) {
        write_err(notes.package_stop);
    }
}

void note_during_read_out(int)
{
    requested.store(true);
}

}  // namespace

interrupt_guard::interrupt_guard(kind k)
{
    notes.flash_first = note_line(QT_TRANSLATE_NOOP("zova3", "the flash write runs to its end first"));
    notes.package_first = note_line(QT_TRANSLATE_NOOP("zova3",
                                                      "the update runs to its end; a second Ctrl-C stops it after the "
                                                      "image being written, leaving the unit half updated"));
    notes.package_stop = note_line(QT_TRANSLATE_NOOP("zova3", "stopping after the image being written"));
    // Clearing the state before installing keeps a request from an earlier guard from carrying
    // over.
    requested.store(false);
    stop.store(false);
    ctrl_c.store(0);
    struct sigaction a {};
    sigemptyset(&a.sa_mask);
    if (k != kind::read_out) {
        a.sa_handler = k == kind::package ? note_during_package : note_during_flash;
        installed = static_cast<int>(flash_signals.size());
    } else {
        a.sa_handler = note_during_read_out;
        // SA_RESETHAND puts the default action back after the first SIGINT, so a second Ctrl-C
        // ends the program.
        a.sa_flags = SA_RESETHAND;
        installed = 1;
    }
    // The previous actions go into saved so that the destructor can put them back.
    for (int i = 0; i < installed; ++i) {
        ::sigaction(flash_signals[static_cast<std::size_t>(i)], &a, &saved[static_cast<std::size_t>(i)]);
    }
}

interrupt_guard::~interrupt_guard()
{
    for (int i = 0; i < installed; ++i) {
        ::sigaction(flash_signals[static_cast<std::size_t>(i)], &saved[static_cast<std::size_t>(i)], nullptr);
    }
    // Zero marks that nothing is left to restore.
    installed = 0;
}

bool interrupt_guard::interrupted()
{
    return requested.load();
}

}  // namespace cli

namespace cli {

bool interrupt_guard::stop_requested()
{
    return stop.load();
}

}  // namespace cli
