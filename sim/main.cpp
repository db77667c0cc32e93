// zova3-sim: a virtual ZOVA-3 unit on a socket or behind a USB gadget, for
// trying the programs without a unit.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

#include "sim/gadget.h"
#include "sim/options.h"
#include "sim/replay.h"
#include "sim/server.h"
#include "zova_version.h"

namespace {

// Written only by the signal handler and read by the serving loops and the replay as their stop
// flag.
std::atomic<bool> stop_requested{false};

void on_signal(int)
{
    stop_requested.store(true);
}

void report_counts(const sim::unit& u)
{
    // What crossed the link, for a benchmark's floor of the link's time.
    std::printf("zova3-sim: %u frames received, %u replies made\n", u.frames_received, u.replies_made);
    std::fflush(stdout);
}

// Opens the node, serves until a signal, then closes it, saves the flash and prints the counts; 1
// only when the node cannot be opened. It calls sim::serve_gadget by its full name because its own
// name is the same.
int serve_gadget(sim::unit& u, const std::string& node)
{
    const int fd = sim::open_gadget(node);
    if (fd < 0) {
        std::fprintf(stderr, "zova3-sim: cannot open %s: %s\n", node.c_str(), std::strerror(errno));
        return 1;
    }
    std::printf("zova3-sim: serving on %s\n", node.c_str());
    std::fflush(stdout);
    std::mutex guard;
    sim::serve_gadget(u, fd, stop_requested, guard);
    ::close(fd);
    sim::finish(u);
    report_counts(u);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("zova3-sim");
    QCoreApplication::setApplicationVersion(ZOVA_VERSION);
    QCommandLineParser parser;
    parser.setApplicationDescription("A virtual ZOVA-3 unit served on a Unix socket or behind a USB HID gadget.");
    parser.addHelpOption();
    parser.addVersionOption();
    sim::add_options(parser);
    // Qt's process exits here on --help, --version or an unknown option.
    parser.process(app);

    // The trace is read before any unit option is applied. Exit code 2 marks a bad command line or
    // input, 1 a failure while setting up to serve.
    std::optional<devicelink::trace::file> recorded;
    if (parser.isSet("replay")) {
        devicelink::trace::read_result read = devicelink::trace::read(parser.value("replay").toStdString());
        if (!read.ok) {
            std::fprintf(stderr, "zova3-sim: %s\n", read.error.c_str());
            return 2;
        }
        recorded = std::move(read.ok);
    } else if (parser.isSet("replay-fast")) {
        std::fprintf(stderr, "zova3-sim: --replay-fast needs --replay FILE\n");
        return 2;
    }

    if (recorded && parser.isSet("gadget")) {
        std::fprintf(stderr, "zova3-sim: --replay serves a socket only\n");
        return 2;
    }

    sim::unit u;
    QString error;
    // apply_options returns an empty path on failure, so success is judged by error, not by the
    // path.
    const std::string socket_path = sim::apply_options(parser, u, error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "zova3-sim: %s\n", qPrintable(error));
        return 2;
    }

    // The handlers only set the flag; each loop notices it at its next check, then returns here
    // for the cleanup.
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    if (parser.isSet("gadget")) {
        return serve_gadget(u, parser.value("gadget").toStdString());
    }

    if (!sim::socket_directory_trusted(socket_path)) {
        std::fprintf(stderr, "zova3-sim: will not serve in %s: not a directory private to this account\n",
                     sim::socket_directory(socket_path).c_str());
        return 1;
    }
    const int listen_fd = sim::listen_on(socket_path);
    if (listen_fd < 0) {
        std::fprintf(stderr, "zova3-sim: cannot listen on %s\n", socket_path.c_str());
        return 1;
    }
    std::printf("zova3-sim: serving on %s\n", socket_path.c_str());
    std::fflush(stdout);

    // In replay the unit u built from the options is not served: the trace answers instead, and
    // neither finish nor the counts run, so no flash file is saved. Success means the whole trace
    // was matched.
    if (recorded) {
        const sim::replay_outcome outcome =
            sim::replay(*recorded, listen_fd, parser.isSet("replay-fast"), stop_requested, stdout, stderr);
        ::unlink(socket_path.c_str());
        ::close(listen_fd);
        return outcome.complete() ? 0 : 1;
    }

    std::mutex guard;
    // Serving returns only once stop is set or on failure; the socket is removed before the flash
    // is saved and the counts printed.
    sim::serve(u, listen_fd, stop_requested, guard);
    ::close(listen_fd);
    ::unlink(socket_path.c_str());
    sim::finish(u);
    report_counts(u);
    return 0;
}
