/*
 * Plays a recorded trace back as the unit it was recorded from, on a listening socket. replay
 * accepts one connection at a time and hands it to replayer::converse. converse greets with the
 * recorded identity, compares each incoming report with the next recorded output report, and on an
 * exact match sends that exchange's recorded input reports. replayer::next persists across
 * connections, so a program that reconnects continues where the trace stands. Mismatches and the
 * final summary are written to err and out.
 */
#include "sim/replay.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "devicelink/commands.h"
#include "devicelink/transport/virtual_units.h"

namespace sim {

namespace {

namespace trace = devicelink::trace;
using clock = std::chrono::steady_clock;

// Each poll waits at most 50 ms, so the stop flag is checked at least that often.
constexpr int poll_period_ms = 50;

std::string spaced_hex(std::span<const std::uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            s += ' ';
        }
        // Each byte becomes two uppercase hex digits, and bytes are separated by spaces: {0x0A,
        // 0xFF} gives "0A FF".
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 0x0F];
    }
    return s;
}

// The bytes of a report up to its last non-zero one (at least the frame), so
// that a difference in the zero fill still shows.
std::span<const std::uint8_t> shown(std::span<const std::uint8_t> report, std::size_t at_least)
{
    std::size_t n = report.size();
    // Trailing zeros are trimmed, but never below at_least. For a 64-byte report whose last
    // non-zero byte is at index 3, with at_least = 9, 9 bytes are kept.
    while (n > at_least && report[n - 1] == 0) {
        --n;
    }
    // The min keeps first() in range when at_least exceeds the report's size.
    return report.first(std::min(n, report.size()));
}

struct replayer {
    const trace::file& f;
    // This member is built from f when the replayer is constructed. It depends on f being
    // declared, and so initialised, before it.
    std::vector<trace::exchange> all = trace::exchanges(f);
    bool fast = false;
    std::FILE* out = nullptr;
    std::FILE* err = nullptr;
    // next is the index in all of the exchange the next report must match. Its final value becomes
    // the replayed count.
    std::size_t next = 0;
    bool differed = false;

    // Whether the unit went away after exchange i, before the next one.
    bool lost_after(std::size_t i) const
    {
        // Scans the events after this exchange's output report, up to the next exchange's output
        // report or the end of the trace.
        const std::size_t end = i + 1 < all.size() ? all[i + 1].out : f.events.size();
        for (std::size_t e = all[i].out + 1; e < end; ++e) {
            if (f.events[e].kind == trace::event_kind::lost) {
                return true;
            }
        }
        return false;
    }

    void report_difference(std::span<const std::uint8_t> got)
    {
        const trace::exchange& x = all[next];
        const trace::event& expected = f.events[x.out];
        std::size_t at = 0;
        // at becomes the first differing index. When one report is a prefix of the other, at is
        // the shorter length.
        while (at < got.size() && at < expected.bytes.size() && got[at] == expected.bytes[at]) {
            ++at;
        }
        // The shown bytes span at least the first 9 and always reach the differing byte, so the
        // hex lines show where the two reports part.
        const std::size_t frame_bytes = 9;
        std::fprintf(err,
                     "zova3-sim: exchange %zu of %zu (recorded at %.3f ms) differs at report byte %zu\n"
                     "  expected: %s\n            %s\n"
                     "  actual:   %s\n            %s\n",
                     next + 1, all.size(), static_cast<double>(expected.t) / 1000.0, at,
                     devicelink::decode_report(expected.bytes, {}, x.data).c_str(),
                     spaced_hex(shown(expected.bytes, std::max(frame_bytes, at + 1))).c_str(),
                     devicelink::decode_report(got, {}, x.data).c_str(),
                     spaced_hex(shown(got, std::max(frame_bytes, at + 1))).c_str());
        differed = true;
    }

    void report_beyond_end(std::span<const std::uint8_t> got)
    {
        // The report that overran the trace is numbered one past the last recorded exchange.
        std::fprintf(err,
                     "zova3-sim: exchange %zu: the trace has only %zu exchanges\n"
                     "  actual:   %s\n            %s\n",
                     all.size() + 1, all.size(), devicelink::decode_report(got).c_str(),
                     spaced_hex(shown(got, 9)).c_str());
        differed = true;
    }

    // Answers the exchange that just matched, at the recorded delays.
    void answer(int fd, clock::time_point received)
    {
        const trace::exchange& x = all[next];
        const std::uint64_t sent_at = f.events[x.out].t;
        for (const std::size_t a : x.answers) {
            const trace::event& e = f.events[a];
            // Only recorded input reports are sent back. Any other event kind among the answers is
            // skipped.
            if (e.kind != trace::event_kind::in) {
                continue;
            }
            // Delays are measured from when the request arrived. An answer recorded 1500 µs after
            // its request is sent 1.5 ms after receipt. There is no wait in fast mode or when the
            // recorded time is not later.
            if (!fast && e.t > sent_at) {
                std::this_thread::sleep_until(received + std::chrono::microseconds(e.t - sent_at));
            }
            ::send(fd, e.bytes.data(), e.bytes.size(), MSG_NOSIGNAL);
        }
    }

    enum class ending { hung_up, unit_lost, stopped, differed };

    // One connection, from greeting to its end.
    ending converse(int fd, const std::atomic<bool>& stop)
    {
        // head.unit is dereferenced without a check, because replay runs its loop only while it is
        // set.
        const trace::identity& u = *f.head.unit;
        const auto greeting =
            devicelink::encode_greeting({u.vendor, u.product, u.version, u.input_length, u.output_length});
        if (::send(fd, greeting.data(), greeting.size(), MSG_NOSIGNAL) < 0) {
            return ending::hung_up;
        }
        // On a SOCK_SEQPACKET socket one recv yields one whole report, and this buffer holds up to
        // 64 KiB of it.
        std::vector<std::uint8_t> message(65536);
        while (!stop.load()) {
            pollfd p{fd, POLLIN, 0};
            const int r = ::poll(&p, 1, poll_period_ms);
            if (r < 0 && errno != EINTR) {
                return ending::hung_up;
            }
            // A time-out or an interrupted poll loops back to test stop again.
            if (r <= 0) {
                continue;
            }
            const ssize_t got = ::recv(fd, message.data(), message.size(), 0);
            if (got <= 0) {
                return ending::hung_up;
            }
            const clock::time_point received = clock::now();
            const std::span<const std::uint8_t> report{message.data(), static_cast<std::size_t>(got)};
            if (next >= all.size()) {
                report_beyond_end(report);
                return ending::differed;
            }
            const std::vector<std::uint8_t>& expected = f.events[all[next].out].bytes;
            // The match must be exact in both length and content.
            if (!std::equal(report.begin(), report.end(), expected.begin(), expected.end())) {
                report_difference(report);
                return ending::differed;
            }
            answer(fd, received);
            // Loss is checked for the current exchange before next advances, because lost_after
            // takes that index.
            const bool lost = lost_after(next);
            ++next;
            if (lost) {
                return ending::unit_lost;
            }
        }
        return ending::stopped;
    }
};

}  // namespace

replay_outcome replay(const trace::file& f, int listen_fd, bool fast, const std::atomic<bool>& stop, std::FILE* out,
                      std::FILE* err)
{
    replayer r{.f = f, .fast = fast, .out = out, .err = err};
    replay_outcome outcome;
    outcome.total = r.all.size();
    // A trace with no recorded unit identity is never served.
    while (!stop.load() && f.head.unit) {
        pollfd p{listen_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, poll_period_ms);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready <= 0) {
            continue;
        }
        const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // before records where this connection started, so the code can tell whether it consumed
        // any exchange.
        const std::size_t before = r.next;
        const auto end = r.converse(fd, stop);
        ::close(fd);
        // A difference or a stop ends the whole replay. A hang-up or a lost unit may still be
        // followed by another connection.
        if (end == replayer::ending::differed || end == replayer::ending::stopped) {
            break;
        }
        if (r.next == r.all.size()) {
            break;  // consumed: the program hung up, or the unit went away at the end
        }
        // A program that looked at the unit and said nothing (zova3 list, a
        // survey) may come back; one that hung up in the middle will not.
        if (end == replayer::ending::hung_up && r.next != before) {
            // x is the exchange that was expected next when the program hung up.
            const trace::exchange& x = r.all[r.next];
            std::fprintf(err, "zova3-sim: the program hung up before exchange %zu of %zu: %s\n", r.next + 1,
                         r.all.size(), devicelink::decode_report(f.events[x.out].bytes, {}, x.data).c_str());
            break;
        }
    }
    outcome.replayed = r.next;
    outcome.differed = r.differed;
    // The replay is complete only with no difference and every exchange answered.
    if (outcome.complete()) {
        std::fprintf(out, "zova3-sim: replayed %zu of %zu exchanges, all frames equal\n", outcome.replayed,
                     outcome.total);
    } else {
        std::fprintf(out, "zova3-sim: replayed %zu of %zu exchanges%s\n", outcome.replayed, outcome.total,
                     outcome.differed ? ", then a frame differed" : "");
    }
    std::fflush(out);
    std::fflush(err);
    return outcome;
}

}  // namespace sim
