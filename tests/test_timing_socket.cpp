/*
 * Runs the simulator as its own process on a Unix socket and checks the frames the timing window
 * sends by reading the simulator's trace output. It also checks that the simulator refuses a
 * timing base that does not fit in 16 bits.
 */
#include <QProcess>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "adjust/timing_window.h"
#include "adjust/windows.h"
#include "devicelink/link.h"
#include "devicelink/transport/linux_platform.h"
#include "support/build_paths.h"
#include "support/doubles.h"
#include "support/link_session.h"
#include "support/sim_process.h"
#include "support/socket_unit.h"

namespace {

// Before each test the link is attached to a Linux platform and the timing table is cleared, so
// everything the window shows has to come from the simulator; TearDown detaches the link again.
class timing_over_socket : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::attach_link(platform);
        timing::timing_table.fill(0);
    }
    void TearDown() override { testing_support::detach_link(); }
    testing_support::socket_units sockets;
    devicelink::linux_platform platform;
    testing_support::desktop_doubles doubles;
};

// The program zova3-sim, told where its timing area lies, serves the window:
// the base it reports carries the window's addresses into the next page.
TEST_F(timing_over_socket, zova3_sim_reports_the_base_it_was_given)
{
    const QString path = QString::fromStdString(sockets.directory() + "/timing.sock");
    testing_support::sim_process sim({"--socket", path, "--trace", "--timing-base", "0x01D0"});
    ASSERT_TRUE(sim.read_until("serving"));

    adjust::show_form6();
    adjust::Form6* form = adjust::form6();
    ASSERT_NE(form, nullptr);
    // The base is stored low byte first, so 0x01D0 becomes {0xD0, 0x01}.
    EXPECT_EQ(timing::timing_base, (std::array<std::uint8_t, 2>{0xD0, 0x01}));
    EXPECT_EQ(form->h2size->value(), 640);
    // With base 0x01D0, entry 66 is at 0x01D0 + 66 = 0x0212, so the write and apply frames carry
    // 12 02 and then 23, the low byte of 0x123.
    form->pv1size->setValue(0x123);  // entry 66: address 0x0212
    form->close();
    delete form;
    // Closing the window sends the leave frame, and waiting for it in the trace makes sure every
    // earlier frame is already in the output.
    ASSERT_TRUE(sim.read_until("timing_mode      0F 00"));

    const QString trace = QString::fromUtf8(sim.output);
    // Reads go eight entries at a time: 0x01F8 is base + 40, still in page 0x01, and 0x0218 is
    // base + 72, the last read, which lies in page 0x02.
    EXPECT_TRUE(trace.contains("timing_read      10 00 F8 01")) << trace.toStdString();
    EXPECT_TRUE(trace.contains("timing_read      10 00 18 02")) << trace.toStdString();
    EXPECT_TRUE(trace.contains("timing_write     11 00 12 02 23")) << trace.toStdString();
    EXPECT_TRUE(trace.contains("timing_apply     12 00 12 02 23")) << trace.toStdString();
}

TEST(zova3_sim_options, a_timing_base_beyond_16_bits_is_refused)
{
    QProcess sim;
    // A base of 0x10000 needs 17 bits, so the process must end within five seconds with exit code
    // 2 and name the option on standard error.
    sim.start(testing_support::sim_program(), {"--socket", "/nonexistent/x.sock", "--timing-base", "0x10000"});
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_TRUE(sim.readAllStandardError().contains("--timing-base"));
}

}  // namespace
