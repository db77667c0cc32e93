/*
 * Exercises devicelink discovery, report input and output, and loss handling against a fake
 * platform that records each list, open, read, write, discard and close as a string in
 * platform.events. find_device walks interfaces in enumeration order, keeps a write and a read
 * handle on the first usable unit and closes or skips the rest, while survey_interfaces gives
 * every interface a status without selecting one. write_report sends an 8-byte frame as an output
 * report with ID 0, discarding stale replies first; read_report pumps events while it waits, and
 * frames that are not stream frames are held back during a data stream. The lost_unit group uses a
 * virtual unit to show an unplugged unit is dropped at once and found again by the next command.
 */
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/link_pump.h"
#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/unit_lock.h"
#include "support/fake_platform.h"
#include "support/survey_rows.h"
#include "support/virtual_unit.h"

using testing_support::fake_platform;

namespace {

class device_link : public testing_support::fake_platform_test {
protected:
    void add(const std::string& path, std::uint16_t vendor, std::uint16_t product, std::uint16_t version = 0)
    {
        platform.add(path, {vendor, product, version});
    }
};

TEST_F(device_link, no_interface_at_all_opens_nothing)
{
    // With no interfaces, discovery lists once and opens nothing.
    EXPECT_FALSE(devicelink::find_device());
    EXPECT_FALSE(devicelink::device_detected);
    EXPECT_EQ(platform.events, std::vector<std::string>{"list"});
}

struct match_case {
    std::uint16_t vendor, product, version;
    bool accepted;
};

class discovery_match : public device_link, public ::testing::WithParamInterface<match_case> {};

TEST_P(discovery_match, accepts_exactly_the_three_pairs_whatever_the_version)
{
    const match_case c = GetParam();
    add("/dev/hidraw0", c.vendor, c.product, c.version);
    EXPECT_EQ(devicelink::find_device(), c.accepted);
    // An accepted unit keeps two handles open, one to write and one to read; a rejected interface
    // keeps none.
    EXPECT_EQ(platform.open_handles, c.accepted ? 2 : 0);
}

// Three vendor/product pairs are accepted with any version, even 0xFFFF; neighbouring or swapped
// pairs are not.
INSTANTIATE_TEST_SUITE_P(table, discovery_match,
                         ::testing::Values(match_case{0x17A7, 0x0001, 0, true}, match_case{0x17A7, 0x0002, 7, true},
                                           match_case{0x04D8, 0x0000, 0xFFFF, true},
                                           match_case{0x17A7, 0x0003, 0, false}, match_case{0x04D8, 0x0001, 0, false},
                                           match_case{0x0001, 0x17A7, 0, false}));

TEST_F(device_link, first_match_in_enumeration_order_wins_and_others_are_closed_or_untouched)
{
    add("/dev/hidraw0", 0x046D, 0xC077);                                 // a mouse
    platform.add("/dev/hidraw1", {0x17A7, 0x0001, 0}).openable = false;  // no permission
    add("/dev/hidraw2", 0x04D8, 0x0000);
    add("/dev/hidraw3", 0x17A7, 0x0001);

    ASSERT_TRUE(devicelink::find_device());
    EXPECT_EQ(devicelink::device_path, "/dev/hidraw2");
    // hidraw0 must be opened to learn it is not a unit and is closed again; hidraw1 fails to open,
    // so it has no close; hidraw2 matches and gets its read handle; hidraw3 is never touched.
    const std::vector<std::string> expected{"list",
                                            "open /dev/hidraw0",
                                            "close /dev/hidraw0",
                                            "open /dev/hidraw1",
                                            "open /dev/hidraw2",
                                            "open-read /dev/hidraw2"};
    EXPECT_EQ(platform.events, expected);
    // Both lengths are taken from the chosen interface, here the platform's default of 65.
    EXPECT_EQ(devicelink::input_report_length, 65);
    EXPECT_EQ(devicelink::output_report_length, 65);
}

TEST_F(device_link, an_interface_the_system_names_as_foreign_is_never_opened)
{
    // identified means the system reports vendor and product without an open, so a foreign
    // interface is skipped unopened.
    platform.add("/dev/hidraw0", {0x046D, 0xC31C, 0}).identified = true;  // a keyboard
    platform.add("/dev/hidraw1", {0x17A7, 0x0002, 0}).identified = true;

    ASSERT_TRUE(devicelink::find_device());
    EXPECT_EQ(devicelink::device_path, "/dev/hidraw1");
    EXPECT_EQ(platform.events, (std::vector<std::string>{"list", "open /dev/hidraw1", "open-read /dev/hidraw1"}));
    EXPECT_TRUE(devicelink::denied_path().empty());
}

TEST_F(device_link, a_unit_that_may_not_be_opened_is_named_and_passed_over)
{
    auto& refused = platform.add("/dev/hidraw3", {0x17A7, 0x0001, 0});
    refused.identified = true;
    // Known as a unit without opening, but the open is refused, so discovery fails and keeps the
    // path.
    refused.denied = true;
    EXPECT_FALSE(devicelink::find_device());
    EXPECT_EQ(devicelink::denied_path(), "/dev/hidraw3");

    // A later unit is still used; the refused one stays named.
    platform.add("/dev/hidraw4", {0x04D8, 0x0000, 0}).identified = true;
    ASSERT_TRUE(devicelink::find_device());
    EXPECT_EQ(devicelink::device_path, "/dev/hidraw4");
    EXPECT_EQ(devicelink::denied_path(), "/dev/hidraw3");

    // Once access is granted the name goes away with the next discovery.
    platform.interfaces.front().denied = false;
    devicelink::close_handles();
    ASSERT_TRUE(devicelink::find_device());
    EXPECT_EQ(devicelink::device_path, "/dev/hidraw3");
    EXPECT_TRUE(devicelink::denied_path().empty());
}

TEST_F(device_link, survey_names_every_interface_and_opens_only_units)
{
    using devicelink::interface_status;
    platform.add("/dev/hidraw0", {0x046D, 0xC31C, 0}, {9, 2}).identified = true;  // keyboard
    auto& denied = platform.add("/dev/hidraw1", {0x17A7, 0x0001, 0}, {65, 65});
    denied.identified = true;
    denied.denied = true;
    platform.add("/dev/hidraw2", {0x17A7, 0x0001, 0}, {65, 8}).identified = true;  // reports too short
    platform.add("/dev/hidraw3", {0x17A7, 0x0002, 0}, {65, 65}).identified = true;
    platform.add("/dev/hidraw4", {0x04D8, 0x0000, 0}, {65, 65}).identified = true;
    platform.add("/run/unit.sock", {0x17A7, 0x0001, 0}, {65, 65});  // known only once opened
    platform.add("/run/other.sock", {0x1234, 0x0001, 0}, {65, 65});

    // hidraw3 is the first usable unit, so it is used and later units are not_needed; hidraw2's
    // 8-byte output report makes it unusable; unit.sock is not identified by the system and has to
    // be opened to learn it is a unit.
    const std::vector<devicelink::interface_entry> entries = devicelink::survey_interfaces();
    const std::vector<testing_support::survey_row> expected{
        {"/dev/hidraw0", 0x046D, 0xC31C, 9, 2, interface_status::not_a_unit},
        {"/dev/hidraw1", 0x17A7, 0x0001, 65, 65, interface_status::no_permission},
        {"/dev/hidraw2", 0x17A7, 0x0001, 65, 8, interface_status::unusable},
        {"/dev/hidraw3", 0x17A7, 0x0002, 65, 65, interface_status::used},
        {"/dev/hidraw4", 0x04D8, 0x0000, 65, 65, interface_status::not_needed},
        // Opened to be identified, so their report lengths are known too.
        {"/run/unit.sock", 0x17A7, 0x0001, 65, 65, interface_status::not_needed},
        {"/run/other.sock", 0x1234, 0x0001, 65, 65, interface_status::not_a_unit},
    };
    ASSERT_NO_FATAL_FAILURE(testing_support::expect_survey(entries, expected));
    // Counts exact open events; the open-read lines do not match.
    const auto opened = [&](const std::string& path) {
        return std::count(platform.events.begin(), platform.events.end(), "open " + path);
    };
    // Neither the foreign keyboard nor a unit past the used one is opened, and the survey leaves
    // nothing open, writes nothing and selects no device.
    EXPECT_EQ(opened("/dev/hidraw0"), 0);
    EXPECT_EQ(opened("/dev/hidraw4"), 0);
    EXPECT_EQ(platform.open_handles, 0);
    EXPECT_TRUE(platform.written.empty());
    EXPECT_FALSE(devicelink::device_detected);
}

// A read that waits for its reply lets the event loop run, and what would send
// from there waits until the reply is in: no frame goes out between a write
// and its read.
TEST_F(device_link, a_waiting_read_pumps_events_and_holds_back_what_would_send)
{
    add("/dev/hidraw0", 0x17A7, 0x0001);
    ASSERT_TRUE(devicelink::find_device());
    // Lets read_report run the event loop between its read slices.
    desktop::repaint_during_reads();
    bool ran_inside_the_read = false;
    bool pending_then = false;
    // A zero timer fires inside the read's pumping: one frame is written and its reply pending, so
    // when_link_free defers the remote_key send.
    QTimer::singleShot(0, [&] {
        ran_inside_the_read = platform.written.size() == 1;
        pending_then = devicelink::reply_pending();
        desktop::when_link_free(qApp, [] {
            devicelink::build::remote_key(0x05);
            devicelink::exchange();
        });
    });
    devicelink::build::presence_query();
    devicelink::write_report(devicelink::command_frame);
    devicelink::read_report();  // the fake unit never answers

    EXPECT_TRUE(ran_inside_the_read);
    EXPECT_TRUE(pending_then);
    EXPECT_FALSE(devicelink::reply_pending());
    // The deferred send did not go out while the read held the link.
    EXPECT_EQ(platform.written.size(), 1u);
    // One read in slices, the pump between them.
    EXPECT_EQ(std::count(platform.events.begin(), platform.events.end(), "read /dev/hidraw0"),
              devicelink::read_timeout_ms / devicelink::read_pump_slice_ms);
    // With no reply pending, the deferred send runs; index 1 holds the code because byte 0 is the
    // report ID.
    QCoreApplication::processEvents();
    ASSERT_EQ(platform.written.size(), 2u);
    EXPECT_EQ(platform.written[1][1], 0x13);
    EXPECT_EQ(platform.written[1][2], 0x05);
}

struct unusable_case {
    devicelink::report_lengths lengths;
    bool second_open_works;
};

class unusable_unit : public device_link, public ::testing::WithParamInterface<unusable_case> {};

TEST_P(unusable_unit, counts_as_not_found_and_leaves_nothing_open)
{
    const unusable_case c = GetParam();
    // Each case fails differently: output report too short, input report too short, no lengths, or
    // the read handle cannot be opened.
    platform.add("/dev/hidraw0", {0x17A7, 0x0001, 0}, c.lengths).second_open_works = c.second_open_works;
    EXPECT_FALSE(devicelink::find_device());
    EXPECT_EQ(platform.open_handles, 0);
    // write_report tries discovery again, finds nothing and writes nothing.
    devicelink::write_report(devicelink::command_frame);
    EXPECT_TRUE(platform.written.empty());
}

INSTANTIATE_TEST_SUITE_P(table, unusable_unit,
                         ::testing::Values(unusable_case{{65, 8}, true}, unusable_case{{64, 65}, true},
                                           unusable_case{{0, 0}, true}, unusable_case{{65, 65}, false}));

// What survey_interfaces calls the unit that would be used is the one discovery
// opens: a unit it cannot use is passed over, and nothing of it stays open.
TEST_F(device_link, an_unusable_unit_is_passed_over_for_the_one_the_survey_names)
{
    platform.add("/dev/hidraw0", {0x17A7, 0x0001, 0}, {65, 8});  // reports too short
    // Its read handle cannot be opened, so this unit is passed over as well.
    platform.add("/dev/hidraw1", {0x17A7, 0x0002, 0}, {65, 65}).second_open_works = false;
    platform.add("/dev/hidraw2", {0x04D8, 0x0000, 0}, {65, 65});
    platform.add("/dev/hidraw3", {0x17A7, 0x0001, 0}, {65, 65});

    const std::vector<devicelink::interface_entry> entries = devicelink::survey_interfaces();
    const auto used = std::find_if(entries.begin(), entries.end(), [](const devicelink::interface_entry& e) {
        return e.status == devicelink::interface_status::used;
    });
    ASSERT_NE(used, entries.end());
    EXPECT_EQ(used->path, "/dev/hidraw2");

    ASSERT_TRUE(devicelink::find_device());
    EXPECT_EQ(devicelink::device_path, used->path);
    // Only hidraw2's two handles remain; nothing of the passed-over units stays open.
    EXPECT_EQ(platform.open_handles, 2);
    devicelink::write_report(devicelink::command_frame);
    ASSERT_EQ(platform.written.size(), 1u);
    EXPECT_EQ(platform.events.back(), "write /dev/hidraw2");
}

TEST_F(device_link, write_report_runs_discovery_while_no_unit_is_found)
{
    devicelink::command_frame = {1, 2, 3, 4, 5, 6, 7, 8};
    // No unit: write_report runs discovery, finds nothing and drops the frame.
    devicelink::write_report(devicelink::command_frame);
    EXPECT_TRUE(platform.written.empty());

    add("/dev/hidraw5", 0x17A7, 0x0002);  // plugged in later
    devicelink::write_report(devicelink::command_frame);
    ASSERT_EQ(platform.written.size(), 1u);
    EXPECT_TRUE(devicelink::device_detected);

    // Once found, discovery is not run again.
    const auto lists = std::count(platform.events.begin(), platform.events.end(), "list");
    devicelink::write_report(devicelink::command_frame);
    EXPECT_EQ(std::count(platform.events.begin(), platform.events.end(), "list"), lists);
}

TEST_F(device_link, output_report_is_id_zero_frame_and_zero_fill)
{
    for (std::uint16_t length : {9, 65, 100}) {
        // SetUp and an empty platform give each length a fresh link and one interface, which
        // write_report discovers by itself.
        SetUp();
        platform = {};
        platform.add("/dev/hidraw0", {0x17A7, 0x0001, 0}, {65, length});
        devicelink::write_report({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
        ASSERT_EQ(platform.written.size(), 1u);
        std::vector<std::uint8_t> expected(length, 0);
        for (int k = 0; k < 8; ++k) {
            // Bytes 1 to 8 are 0x11 to 0x88; byte 0 is report ID 0 and the rest stay zero, so
            // length 9 is exactly ID plus frame.
            expected[1 + k] = static_cast<std::uint8_t>(0x11 * (k + 1));
        }
        EXPECT_EQ(platform.written[0], expected) << "output length " << length;
    }
}

TEST_F(device_link, a_late_reply_is_never_taken_for_the_next_answer)
{
    add("/dev/hidraw0", 0x17A7, 0x0001);
    ASSERT_TRUE(devicelink::find_device());
    // A reply to an earlier command that came after its read gave up.
    std::vector<std::uint8_t> late(65, 0);
    late[1] = 0x5A;
    // The stale reply is queued before the write; it is discarded before the write goes out, so
    // the read finds nothing and input_report stays all zero.
    platform.interfaces[0].replies.push_back(late);

    devicelink::write_report(devicelink::command_frame);
    devicelink::read_report();
    EXPECT_EQ(devicelink::input_report, std::vector<std::uint8_t>(65, 0));
    const auto discard = std::find(platform.events.begin(), platform.events.end(), "discard /dev/hidraw0");
    const auto write = std::find(platform.events.begin(), platform.events.end(), "write /dev/hidraw0");
    EXPECT_LT(discard, write);
}

TEST_F(device_link, read_report_keeps_a_nonzero_report_id_and_zero_fills_short_reports)
{
    add("/dev/hidraw0", 0x17A7, 0x0001);
    ASSERT_TRUE(devicelink::find_device());
    devicelink::write_report(devicelink::command_frame);
    // A 3-byte reply carrying report ID 3.
    platform.interfaces[0].replies.push_back({0x03, 0xAA, 0xBB});
    devicelink::read_report();
    ASSERT_EQ(devicelink::input_report.size(), 65u);
    // The ID byte is kept as received and the report zero-filled to the 65-byte input length.
    EXPECT_EQ(devicelink::input_report[0], 0x03);
    EXPECT_EQ(devicelink::input_report[1], 0xAA);
    EXPECT_EQ(devicelink::input_report[2], 0xBB);
    EXPECT_TRUE(std::all_of(devicelink::input_report.begin() + 3, devicelink::input_report.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

TEST_F(device_link, nothing_but_stream_frames_goes_out_during_a_data_stream)
{
    add("/dev/hidraw0", 0x17A7, 0x0001);
    ASSERT_TRUE(devicelink::find_device());
    // A stream of two frames: until both are written, other writes are refused and reads return at
    // once.
    devicelink::begin_data_stream(2);
    devicelink::write_stream_frame({1, 1, 1, 1, 1, 1, 1, 1});
    devicelink::build::remote_key(0x05);  // another window's command
    devicelink::write_report(devicelink::command_frame);
    devicelink::read_report();  // must not wait for a reply that cannot come
    devicelink::write_stream_frame({2, 2, 2, 2, 2, 2, 2, 2});
    // The second stream frame ends the stream, so the next command goes out.
    EXPECT_FALSE(devicelink::data_stream_active());
    devicelink::write_report(devicelink::command_frame);

    ASSERT_EQ(platform.written.size(), 3u);
    EXPECT_EQ(platform.written[0][1], 1);
    EXPECT_EQ(platform.written[1][1], 2);
    EXPECT_EQ(platform.written[2][1], 0x13);
    // Only the remote_key frame written during the stream was refused, and no read reached the
    // interface.
    EXPECT_EQ(devicelink::refused_frames(), 1u);
    EXPECT_EQ(std::count(platform.events.begin(), platform.events.end(), "read /dev/hidraw0"), 0);
}

TEST_F(device_link, close_handles_closes_both)
{
    add("/dev/hidraw0", 0x17A7, 0x0001);
    ASSERT_TRUE(devicelink::find_device());
    devicelink::close_handles();
    EXPECT_EQ(platform.open_handles, 0);
}

}  // namespace

namespace {

class lost_unit : public testing_support::virtual_unit_test {};

// A pulled cable must not turn into a second's wait per read, and a unit
// plugged back in must serve the next command without anything extra.
TEST_F(lost_unit, is_forgotten_at_once_and_found_again_by_the_next_command)
{
    devicelink::build::presence_query();
    const devicelink::frame presence = devicelink::command_frame;
    devicelink::write_report(presence);
    devicelink::read_report();
    ASSERT_TRUE(devicelink::device_detected);
    // A presence query and its reply make the unit detected; watch.start keeps the loss count from
    // this point.
    const devicelink::loss_watch watch;

    platform.unplug(unit);
    // The first write after the unplug fails, so the unit is dropped at once and the loss counted.
    devicelink::write_report(presence);
    EXPECT_TRUE(watch.lost());
    EXPECT_FALSE(devicelink::device_detected);
    EXPECT_EQ(devicelink::lost_count(), watch.start + 1);
    devicelink::read_report();
    EXPECT_TRUE(devicelink::last_read_timed_out());
    EXPECT_TRUE(std::all_of(devicelink::input_report.begin(), devicelink::input_report.end(),
                            [](std::uint8_t b) { return b == 0; }));
    // Both handles are released and read as -1.
    EXPECT_EQ(devicelink::device_handle, -1);
    EXPECT_EQ(devicelink::read_handle, -1);

    unit.log.clear();
    platform.plug_back(unit);
    // write_report finds the replugged unit by itself, and the unit logs only the presence query.
    devicelink::write_report(presence);
    devicelink::read_report();
    EXPECT_TRUE(devicelink::device_detected);
    EXPECT_FALSE(devicelink::last_read_timed_out());
    EXPECT_EQ(commands(), std::vector<sim::frame>{presence});
    // Finding the unit again does not add a loss.
    EXPECT_EQ(devicelink::lost_count(), watch.start + 1);
}

TEST_F(lost_unit, a_read_that_finds_the_interface_gone_loses_it_too)
{
    devicelink::build::presence_query();
    devicelink::write_report(devicelink::command_frame);
    ASSERT_TRUE(devicelink::device_detected);
    const devicelink::loss_watch watch;
    platform.unplug(unit);
    // Here it is the read, not a write, that meets the missing interface.
    devicelink::read_report();
    EXPECT_TRUE(watch.lost());
    EXPECT_FALSE(devicelink::device_detected);
}

// Unplugged and plugged back while nothing was said to it: the link still
// holds the handles of the unit that went. Taking the unit for the next
// command finds it again, so that command's first frame reaches it, and
// counts no loss: nothing was under way.
TEST_F(lost_unit, one_replugged_between_commands_is_found_again_as_the_next_one_begins)
{
    devicelink::build::presence_query();
    const devicelink::frame presence = devicelink::command_frame;
    devicelink::write_report(presence);
    devicelink::read_report();
    ASSERT_TRUE(devicelink::device_detected);
    const int old_handle = devicelink::device_handle;
    const devicelink::loss_watch watch;

    platform.unplug(unit);
    platform.plug_back(unit);
    unit.log.clear();
    {
        // take_unit opens the replugged unit again, giving a new handle, before any frame is sent.
        const auto held = devicelink::take_unit({});
        ASSERT_TRUE(held);
        EXPECT_TRUE(devicelink::device_detected);
        EXPECT_NE(devicelink::device_handle, old_handle);
        devicelink::write_report(presence);
        devicelink::read_report();
    }
    EXPECT_FALSE(devicelink::last_read_timed_out());
    EXPECT_EQ(commands(), std::vector<sim::frame>{presence});
    // No command was under way, so no loss is counted.
    EXPECT_FALSE(watch.lost());

    // A unit that is still there keeps its handles.
    const int live_handle = devicelink::device_handle;
    // A unit that is still present is not reopened, so its handle stays the same.
    EXPECT_TRUE(devicelink::take_unit({}));
    EXPECT_EQ(devicelink::device_handle, live_handle);
}

}  // namespace
