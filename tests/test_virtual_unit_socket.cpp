/*
 * Runs the device link against virtual units that are Unix sequenced-packet sockets. The units
 * come from three sources: sim units served by the fixture's socket_units member, hand-written
 * listener threads, or a separately started simulator process. The same file also checks hidraw
 * node listing, report reading through a FIFO, and how the virtual-unit directory is chosen. Each
 * over_socket test attaches a linux_platform to the link in SetUp and detaches it in TearDown.
 * Between those, calls such as find_device, exchange, write_report and read_report work on the
 * link's module-level state: device_path, command_frame, input_report and device_detected. A unit
 * first sends a greeting with its identity and report lengths, and then reports travel one per
 * packet.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/transport/linux_platform.h"
#include "devicelink/transport/socket_platform.h"
#include "devicelink/transport/virtual_units.h"
#include "sim/server.h"
#include "support/link_session.h"
#include "support/sim_process.h"
#include "support/socket_unit.h"

namespace {

using testing_support::socket_units;

// Takes the next connection on a hand-served unit's socket and greets it as a
// unit announcing g would; the connection.
int accept_and_greet(int listener, const devicelink::greeting& g)
{
    // Blocks until the program side connects. The greeting is the first thing sent, before
    // anything the caller reads, because without a valid greeting find_device does not accept the
    // unit (see no_or_malformed_greeting_does_not_match).
    const int fd = ::accept(listener, nullptr, nullptr);
    const auto message = devicelink::encode_greeting(g);
    ::send(fd, message.data(), message.size(), 0);
    return fd;
}

// Gives each test a linux_platform attached as the link's platform, plus a socket_units member
// that serves sim units in its own directory. units() reports only the virtual units among them.
class over_socket : public ::testing::Test {
protected:
    // Attaching before the test body lets find_device inside the test see this fixture's sockets.
    // Detaching in TearDown keeps the link from staying attached into later tests.
    void SetUp() override { testing_support::attach_link(platform); }
    void TearDown() override { testing_support::detach_link(); }
    // Virtual units only: a hidraw node of the test machine must not take part.
    std::vector<std::string> units() { return devicelink::list_virtual_units(); }

    socket_units sockets;
    devicelink::linux_platform platform;
};

// Connects straight to a socket path as a SOCK_SEQPACKET client, bypassing the link, so a test
// sees the unit's messages byte for byte. Packet boundaries are kept, so each recv returns one
// whole message. The path must fit in sun_path together with its terminator.
int connect_raw(const std::string& path)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
}

// Reads a served unit raw: the first message is the 10-byte greeting, and a 33-byte output report
// then brings back one 70-byte input report.
TEST_F(over_socket, greeting_then_one_report_per_message)
{
    sim::options opt;
    opt.vendor = 0x04D8;
    opt.product = 0x0000;
    opt.version = 0x0203;
    opt.input_length = 70;
    opt.output_length = 33;
    sockets.serve("unit", opt);
    const std::string path = sockets.path("unit");

    const int fd = connect_raw(path);
    std::array<std::uint8_t, 128> m{};
    // The greeting holds vendor, product, version, input length and output length as little-endian
    // 16-bit fields. For example, vendor 0x04D8 arrives as D8 04, version 0x0203 as 03 02, and the
    // lengths 70 and 33 as 70 0 and 33 0.
    ASSERT_EQ(::recv(fd, m.data(), m.size(), 0), 10);
    EXPECT_EQ(std::vector<std::uint8_t>(m.begin(), m.begin() + 10),
              (std::vector<std::uint8_t>{0xD8, 0x04, 0x00, 0x00, 0x03, 0x02, 70, 0, 33, 0}));

    // Byte 0 is the report ID, left at zero. Byte 1 holds the same command byte that
    // build::presence_query writes (compare the zero-filled test below). The message is sized to
    // the announced output length of 33.
    std::array<std::uint8_t, 33> query{};
    query[1] = 0x02;
    ASSERT_EQ(::send(fd, query.data(), query.size(), 0), 33);
    const ssize_t got = ::recv(fd, m.data(), m.size(), 0);
    // The answer spans the whole announced input length, with report ID 0 at index 0. Only some
    // nonzero payload in bytes 1 to 8 is required, not particular values.
    EXPECT_EQ(got, 70);
    EXPECT_EQ(m[0], 0);
    EXPECT_TRUE(std::any_of(m.begin() + 1, m.begin() + 9, [](std::uint8_t b) { return b != 0; }));
    ::close(fd);
}

// The units are created out of name order. The stranger announces vendor 0x1234 and is passed
// over. b-wanted is the first matching unit by name, so c-second gets no frame even though it also
// matches and was served first.
TEST_F(over_socket, program_finds_the_matching_unit_in_name_order_and_leaves_others)
{
    sim::options foreign;
    foreign.vendor = 0x1234;
    sim::unit& second = sockets.serve("c-second");
    sim::unit& wanted = sockets.serve("b-wanted");
    sim::unit& stranger = sockets.serve("a-stranger", foreign);

    ASSERT_EQ(units().size(), 3u);
    ASSERT_TRUE(devicelink::find_device());
    EXPECT_TRUE(devicelink::device_path.ends_with("b-wanted.sock"));

    // The 0x77 fill shows that presence_query rewrites the frame: the logged frame has zeros after
    // the command byte, not leftover 0x77.
    devicelink::command_frame.fill(0x77);
    devicelink::build::presence_query();
    devicelink::exchange();
    EXPECT_EQ(devicelink::input_report[1], 'Z');
    devicelink::close_handles();
    sockets.stop();

    // The log holds command bytes without the leading report ID that the raw message carries, and
    // it holds exactly one frame from this exchange.
    ASSERT_EQ(wanted.log.size(), 1u);
    EXPECT_EQ(wanted.log[0].bytes, (sim::frame{0x02, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(stranger.log.empty());
    EXPECT_TRUE(second.log.empty());
}

// Serves a unit by hand so the exact bytes on the wire can be kept. It announces an input length
// of 65 and an output length of 40.
TEST_F(over_socket, output_report_is_zero_filled_to_the_announced_length)
{
    // A unit that records the raw message: serve by hand.
    const std::string path = sockets.directory() + "/raw.sock";
    const int listener = sim::listen_on(path);
    std::vector<std::uint8_t> received;
    std::thread server([&] {
        const int fd = accept_and_greet(listener, {0x17A7, 0x0002, 1, 65, 40});
        std::array<std::uint8_t, 256> m{};
        const ssize_t n = ::recv(fd, m.data(), m.size(), 0);
        // Clamping n at 0 keeps a failed recv, which returns -1, from giving a negative range.
        received.assign(m.begin(), m.begin() + std::max<ssize_t>(n, 0));
        ::close(fd);
    });
    ASSERT_TRUE(devicelink::find_device());
    devicelink::command_frame.fill(0x77);
    devicelink::build::presence_query();
    devicelink::write_report(devicelink::command_frame);
    // received is read only after join, which makes the thread's writes visible here. The thread
    // ends after one message, so join returns once write_report has sent.
    server.join();
    ::close(listener);

    // The link pads the frame with zeros to exactly the announced 40 bytes: report ID 0, command
    // 0x02, and no trace of the 0x77 fill.
    std::vector<std::uint8_t> expected(40, 0);
    expected[1] = 0x02;
    EXPECT_EQ(received, expected);
}

// A silent unit greets but never answers. read_report waits about one second and leaves
// input_report as 65 zero bytes.
TEST_F(over_socket, silent_unit_read_times_out_after_one_second_with_zeros)
{
    sim::options silent;
    silent.silent = true;
    sockets.serve("silent", silent);
    ASSERT_TRUE(devicelink::find_device());
    devicelink::build::presence_query();
    devicelink::write_report(devicelink::command_frame);
    const auto start = std::chrono::steady_clock::now();
    devicelink::read_report();
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound of 950 ms allows for timer slack, and the upper bound of 3000 ms allows for
    // a loaded machine.
    EXPECT_GE(waited, std::chrono::milliseconds(950));
    EXPECT_LT(waited, std::chrono::milliseconds(3000));
    EXPECT_EQ(devicelink::input_report, std::vector<std::uint8_t>(65, 0));
}

// Neither a 9-byte greeting, one byte short of 10, nor no greeting at all lets a unit match, so
// find_device returns false.
TEST_F(over_socket, no_or_malformed_greeting_does_not_match)
{
    std::vector<int> listeners;
    std::vector<std::thread> servers;
    // "a": greets with nine bytes; "b": never greets.
    for (const char* name : {"a", "b"}) {
        const std::string path = sockets.directory() + "/" + name + ".sock";
        const int l = sim::listen_on(path);
        listeners.push_back(l);
        // l and short_greeting are captured by value because both change on the next loop pass
        // while the thread is still running.
        const bool short_greeting = name[0] == 'a';
        servers.emplace_back([l, short_greeting] {
            const int fd = ::accept(l, nullptr, nullptr);
            if (short_greeting) {
                const auto g = devicelink::encode_greeting({0x17A7, 0x0001, 1, 65, 65});
                ::send(fd, g.data(), 9, 0);
            }
            std::array<std::uint8_t, 16> m{};
            ::recv(fd, m.data(), m.size(), 0);  // returns when the program disconnects
            ::close(fd);
        });
    }
    EXPECT_FALSE(devicelink::find_device());
    // Each thread sits in recv until its connection closes, so these joins return only because
    // find_device closed both connections it rejected.
    for (auto& s : servers) {
        s.join();
    }
    for (int l : listeners) {
        ::close(l);
    }
}

// Starts the simulator program as a child process serving on a socket with tracing on. Its trace
// line for the presence query must show the eight command bytes. On terminate it must exit with
// code 0 and leave no socket file.
TEST_F(over_socket, zova3_sim_program_serves_and_traces_frames)
{
    const std::string path = sockets.directory() + "/program.sock";
    {
        testing_support::sim_process sim({"--socket", QString::fromStdString(path), "--trace", "--product", "0x0002"});
        // Waiting for "serving" on the child's output ensures the socket exists before find_device
        // scans for units.
        ASSERT_TRUE(sim.read_until("serving"));

        ASSERT_TRUE(devicelink::find_device());
        devicelink::build::presence_query();
        devicelink::exchange();
        EXPECT_NE(devicelink::input_report[1], 0);
        devicelink::close_handles();

        ASSERT_TRUE(sim.read_until("presence_query"));
        // Takes the output from the first "presence_query" onward. section('\n', 0, 0) then keeps
        // just that trace line.
        const QString trace = QString::fromUtf8(sim.output.mid(sim.output.indexOf("presence_query")));
        EXPECT_TRUE(trace.section('\n', 0, 0).contains("02 00 00 00 00 00 00 00")) << trace.toStdString();
        sim.process.terminate();
        ASSERT_TRUE(sim.process.waitForFinished(5000));
        EXPECT_EQ(sim.process.exitCode(), 0);
    }
    // Checked after the scope closes and the process has finished. terminate sends SIGTERM, and
    // the program itself must remove its socket file.
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "socket left behind";
}

// A unit that closes its connection: what it sent before still arrives, then
// the link hears at once that it is gone, and a write finds it gone too.
TEST_F(over_socket, a_closed_connection_is_a_lost_unit)
{
    const std::string path = sockets.directory() + "/unit.sock";
    // This hand-made listener's socket file is unlinked at the end by hand, because closing a
    // listening socket does not remove its file.
    const int l = sim::listen_on(path);
    std::thread server([l] {
        // The server answers one report with byte 1 set to 0x77 and then closes the connection.
        const int fd = accept_and_greet(l, {0x17A7, 0x0001, 1, 65, 65});
        std::array<std::uint8_t, 65> m{};
        ::recv(fd, m.data(), m.size(), 0);
        std::array<std::uint8_t, 65> answer{};
        answer[1] = 0x77;
        ::send(fd, answer.data(), answer.size(), 0);
        ::close(fd);
    });
    ASSERT_TRUE(devicelink::find_device());
    // lost_count keeps counting across the process, so the check compares against the value taken
    // before this unit.
    const std::uint64_t losses = devicelink::lost_count();
    devicelink::write_report(devicelink::command_frame);
    // The answer sent before the close still arrives whole and does not count as a loss.
    devicelink::read_report();
    EXPECT_EQ(devicelink::input_report[1], 0x77);
    EXPECT_EQ(devicelink::lost_count(), losses);
    server.join();

    const auto start = std::chrono::steady_clock::now();
    // The second read meets the peer's close at once instead of waiting out the one-second
    // timeout. It raises lost_count by one, clears device_detected and zero-fills input_report.
    devicelink::read_report();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(devicelink::lost_count(), losses + 1);
    EXPECT_FALSE(devicelink::device_detected);
    EXPECT_EQ(devicelink::input_report, std::vector<std::uint8_t>(65, 0));
    ::close(l);
    ::unlink(path.c_str());
}

// The platform itself: a write to a closed connection reports the unit gone.
TEST_F(over_socket, a_write_to_a_closed_connection_reports_the_unit_gone)
{
    const std::string path = sockets.directory() + "/unit.sock";
    const int l = sim::listen_on(path);
    std::thread server([l] {
        const int fd = accept_and_greet(l, {0x17A7, 0x0001, 1, 65, 65});
        ::close(fd);
    });
    // Uses socket_platform directly, without the link. After join the peer has closed its end, so
    // the write must return false.
    devicelink::socket_platform p;
    const int h = p.open(path);
    server.join();
    ASSERT_GE(h, 0);
    const std::array<std::uint8_t, 65> report{};
    EXPECT_FALSE(p.write(h, report));
    p.close(h);
    ::close(l);
}

// Only "hidraw" followed by digits alone is listed, sorted by number rather than as text: hidraw10
// comes after hidraw9. The entries hidraw, hidraw1x and hiddev0 are dropped.
TEST(hidraw_nodes, are_tried_in_numeric_order_and_other_names_are_ignored)
{
    QTemporaryDir dev;
    for (const char* name : {"hidraw10", "hidraw2", "hidraw0", "hidraw", "hidraw1x", "hiddev0", "hidraw9"}) {
        QFile f(dev.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const std::string d = dev.path().toStdString();
    EXPECT_EQ(devicelink::list_hidraw_nodes(d),
              (std::vector<std::string>{d + "/hidraw0", d + "/hidraw2", d + "/hidraw9", d + "/hidraw10"}));
}

// A FIFO stands in for a hidraw node of a device without numbered reports:
// the kernel hands over the report alone, and the link must still find the
// report ID at index 0.
TEST(hidraw_nodes, unnumbered_reports_get_a_zero_report_id_in_front)
{
    QTemporaryDir dev;
    const std::string node = dev.filePath("hidraw0").toStdString();
    // On Linux, opening a FIFO with O_RDWR does not block waiting for a peer, so the device side
    // can be opened before the platform opens its ends.
    ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
    const int device_side = ::open(node.c_str(), O_RDWR);
    ASSERT_GE(device_side, 0);

    devicelink::linux_platform p;
    const int handle = p.open(node);
    const int reader = p.open_for_reading(node);
    ASSERT_GE(handle, 0);
    ASSERT_GE(reader, 0);

    const std::array<std::uint8_t, 3> stale{9, 9, 9};
    ASSERT_EQ(::write(device_side, stale.data(), stale.size()), 3);
    // discard_pending drops the three stale bytes, so the next read gets only the report written
    // after it.
    p.discard_pending(reader);

    const std::array<std::uint8_t, 4> report{0xA1, 0xB2, 0xC3, 0xD4};
    ASSERT_EQ(::write(device_side, report.data(), report.size()), 4);
    std::vector<std::uint8_t> buffer(65, 0xEE);
    // read returns 5: the 4 bytes from the node plus a zero report ID put in front. The rest of
    // the 65-byte buffer is zeroed, overwriting the 0xEE fill.
    EXPECT_EQ(p.read(reader, buffer, 1000), 5);
    std::vector<std::uint8_t> expected(65, 0);
    std::copy(report.begin(), report.end(), expected.begin() + 1);
    EXPECT_EQ(buffer, expected);

    const auto start = std::chrono::steady_clock::now();
    // With nothing pending, read waits out its 100 ms timeout and returns 0. The 90 ms lower bound
    // allows for timer slack.
    EXPECT_EQ(p.read(reader, buffer, 100), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));

    // Writes go out as given, report ID first.
    const std::array<std::uint8_t, 9> out{0, 2, 0, 0, 0, 0, 0, 0, 0};
    // The 9 bytes must reach the node unchanged, with no prefix added on the way out.
    EXPECT_TRUE(p.write(handle, out));
    std::array<std::uint8_t, 16> got{};
    EXPECT_EQ(::read(device_side, got.data(), got.size()), 9);
    EXPECT_EQ(got[1], 2);
    p.close(reader);
    p.close(handle);
    ::close(device_side);
}

// Without XDG_RUNTIME_DIR, the directory is /tmp/zova3- followed by the user's numeric id. The
// directory check accepts modes 0700 and 0755. It refuses modes writable by group or others, the
// sticky 01777 included, and a path that does not exist.
TEST(virtual_unit_directory, tmp_fallback_is_used_only_when_private)
{
    // The value is saved and put back at the end so later tests see the same environment. If it
    // was unset to begin with, it stays unset.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(devicelink::virtual_unit_directory(), "/tmp/zova3-" + std::to_string(::getuid()));

    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    struct mode_case {
        mode_t mode;
        bool trusted;
    };
    for (const mode_case c : {mode_case{0700, true}, mode_case{0755, true}, mode_case{0770, false},
                              mode_case{0707, false}, mode_case{01777, false}}) {
        ::chmod(d.c_str(), c.mode);
        EXPECT_EQ(devicelink::virtual_unit_directory_trusted(d), c.trusted) << std::oct << c.mode;
    }
    EXPECT_FALSE(devicelink::virtual_unit_directory_trusted(d + "/missing"));
    if (old) {
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    }
}

}  // namespace
