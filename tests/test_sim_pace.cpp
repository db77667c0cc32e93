// zova3-sim --link-pace and the flash's times, seen from zova3 over a socket:
// the link carries no more than one report per millisecond, and a checksum
// that takes time is answered "not ready" until it is done.
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include "support/build_paths.h"
#include "support/zova3_bench.h"

namespace {

using testing_support::shown;
using testing_support::traced_frame;
using testing_support::write_all;
using testing_support::zova3_bench;
using testing_support::zova3_outcome;

long count_named(const std::vector<traced_frame>& frames, const QString& name)
{
    return std::count_if(frames.begin(), frames.end(), [&](const traced_frame& f) { return f.name == name; });
}

// A load of 64 KiB is 8192 data frames. Paced, it cannot take less than that
// many milliseconds; the bound is a floor, so a slow machine never fails it.
TEST(sim_pace, a_paced_link_takes_at_least_a_millisecond_per_report)
{
    zova3_bench bench;
    ASSERT_TRUE(write_all(bench.file("data.bin"), QByteArray(65536, '\x5A')));
    ASSERT_TRUE(bench.start_sim(
        {"--link-pace", "--flash-sector-erase-ms", "0", "--flash-block-erase-ms", "0", "--flash-sum-us-per-kib", "0"}));
    QElapsedTimer timer;
    timer.start();
    const zova3_outcome o = bench.run({"load", "data.bin", "-q"});
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(o.exit_code, 0) << shown(o);
    EXPECT_GE(elapsed, 8192) << "ms";
    EXPECT_EQ(count_named(bench.stop_sim(), "data"), 8192);
}

// The unit sums 64 KiB in 64 x 5 ms = 320 ms; polls come every two ticks
// (30 ms at most), so several are answered "not ready" before the sum.
// Without the time, the first poll carries it.
TEST(sim_pace, a_checksum_that_takes_time_is_polled_until_ready)
{
    struct sum_case {
        QStringList options;
        long fewest_polls;
        long most_polls;
    };
    const sum_case cases[] = {
        {{"--flash-sum-us-per-kib", "5000"}, 6, 1000},
        {{}, 1, 1},
    };
    for (const sum_case& c : cases) {
        zova3_bench bench;
        ASSERT_TRUE(write_all(bench.file("data.bin"), QByteArray(65536, '\x01')));
        ASSERT_TRUE(bench.start_sim(c.options));
        const zova3_outcome o = bench.run({"load", "data.bin"});
        EXPECT_EQ(o.exit_code, 0) << shown(o);
        EXPECT_TRUE(o.out.contains("Write OK")) << shown(o);
        const long polls = count_named(bench.stop_sim(), "status_poll");
        EXPECT_GE(polls, c.fewest_polls) << c.options.join(' ').toStdString();
        EXPECT_LE(polls, c.most_polls) << c.options.join(' ').toStdString();
    }
}

// An erase keeps the unit busy: the read after it waits for the answer, so
// eight sector erases of 100 ms cannot end in less than 800 ms.
TEST(sim_pace, an_erase_answers_when_it_is_done)
{
    zova3_bench bench;
    ASSERT_TRUE(write_all(bench.file("data.bin"), QByteArray(32768, '\x02')));
    ASSERT_TRUE(bench.start_sim({"--flash-sector-erase-ms", "100"}));
    QElapsedTimer timer;
    timer.start();
    const zova3_outcome o = bench.run({"load", "data.bin", "-q"});
    EXPECT_GE(timer.elapsed(), 800) << "ms";
    EXPECT_EQ(o.exit_code, 0) << shown(o);
    EXPECT_EQ(count_named(bench.stop_sim(), "erase_sector"), 8);
}

// The times' options, and every numeric option, refuse a value out of range
// by saying the range; zova3-sim then serves nothing.
TEST(sim_pace, out_of_range_options_say_their_range)
{
    struct option_case {
        QStringList options;
        const char* said;
    };
    const option_case cases[] = {
        {{"--flash-sector-erase-ms", "1000"}, "--flash-sector-erase-ms: 1000 (a number from 0 to 999)"},
        {{"--flash-block-erase-ms", "-1"}, "--flash-block-erase-ms: -1 (a number from 0 to 999)"},
        {{"--flash-sum-us-per-kib", "100001"}, "--flash-sum-us-per-kib: 100001 (a number from 0 to 100000)"},
        {{"--vendor", "0x10000"}, "--vendor: 0x10000 (a number from 0 to 65535)"},
    };
    for (const option_case& c : cases) {
        QProcess sim;
        sim.start(testing_support::sim_program(), c.options + QStringList{"--socket", "/nonexistent/x.sock"});
        ASSERT_TRUE(sim.waitForFinished(10000));
        EXPECT_EQ(sim.exitCode(), 2) << c.said;
        EXPECT_TRUE(QString::fromUtf8(sim.readAllStandardError()).contains(c.said)) << c.said;
    }
}

}  // namespace
