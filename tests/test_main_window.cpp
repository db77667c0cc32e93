/*
 * Checks the adjust main window against units that answer, stay silent or are absent. Building the
 * window runs the start-up presence check, which sets the status text, the four buttons' state and
 * adjust::connected. The first fixture puts a virtual unit behind the link. The second scripts raw
 * replies through a platform double, so the test controls which reply bytes are nonzero.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "adjust/main_window.h"
#include "desktop/twips.h"
#include "devicelink/link.h"
#include "devicelink/qt/event_loop.h"
#include "devicelink/tick_clock.h"
#include "support/doubles.h"
#include "support/fake_platform.h"
#include "support/link_session.h"
#include "support/virtual_unit.h"

namespace {

using testing_support::bytes;

const QString connect_text = QStringLiteral("ＺＯＶＡ－３  Ｃｏｎｎｅｃｔ");
const QString no_connect_text = QStringLiteral("ＺＯＶＡ－３　No　Ｃｏｎｎｅｃｔ");

// True only if every one of the four buttons matches; with false it checks that all are disabled,
// not merely one.
bool all_buttons_enabled(const adjust::Form1& f, bool enabled)
{
    for (QPushButton* b : {f.Command1, f.Command2, f.Command3, f.Command10}) {
        if (b->isEnabled() != enabled) {
            return false;
        }
    }
    return true;
}

class adjust_form1 : public testing_support::virtual_unit_test {
protected:
    testing_support::desktop_doubles doubles;
};

TEST_F(adjust_form1, connected_unit_gets_exactly_the_presence_query)
{
    // Leftover bytes in the shared frame must not leak: the frame sent below must be 0x02 then
    // seven zeros despite this 0x5A fill.
    devicelink::command_frame.fill(0x5A);  // whatever an earlier command left
    adjust::Form1 form;
    EXPECT_EQ(form.Text1->text(), connect_text);
    EXPECT_TRUE(all_buttons_enabled(form, true));
    EXPECT_EQ(adjust::connected, 1);
    // Exactly one frame goes out at start-up.
    EXPECT_EQ(commands(), (std::vector<sim::frame>{bytes({0x02, 0, 0, 0, 0, 0, 0, 0})}));
}

TEST_F(adjust_form1, silent_unit_reads_as_absent_but_stays_open)
{
    // A silent unit still receives the query. It is then read as absent, yet its handle stays open
    // and nothing is closed.
    unit.opt.silent = true;
    adjust::Form1 form;
    EXPECT_EQ(form.Text1->text(), no_connect_text);
    EXPECT_TRUE(all_buttons_enabled(form, false));
    EXPECT_EQ(adjust::connected, 0);
    EXPECT_EQ(commands().size(), 1u);
    EXPECT_GE(devicelink::device_handle, 0);
    EXPECT_EQ(platform.closes, 0);
}

TEST_F(adjust_form1, closing_closes_both_handles_and_ends_the_program)
{
    {
        adjust::Form1 form;
        form.show();
        form.close();
        EXPECT_EQ(doubles.ending.calls, 1);
    }
    EXPECT_EQ(platform.closes, 2);
    EXPECT_LT(devicelink::device_handle, 0);
}

TEST_F(adjust_form1, layout_follows_the_design_in_twips)
{
    adjust::Form1 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ZOVA-3 映像信号調整TOOL Ver 1.11"));
    EXPECT_EQ(form.size(), QSize(493, 126));
    EXPECT_EQ(form.Text1->geometry(), QRect(24, 24, 409, 33));
    EXPECT_EQ(form.Command10->text(), QStringLiteral("zova cmd　load"));
    EXPECT_EQ(form.Command10->geometry(), QRect(272, 80, 105, 33));
    EXPECT_EQ(form.Command1->text(), QStringLiteral("入出力映像信号調整"));
    EXPECT_EQ(form.Command1->geometry(), QRect(16, 80, 121, 33));
    EXPECT_EQ(form.Command2->text(), QStringLiteral("リモートコントロール"));
    EXPECT_EQ(form.Command2->geometry(), QRect(144, 80, 121, 33));
    EXPECT_EQ(form.Command3->text(), QStringLiteral("キャプチャー"));
    EXPECT_EQ(form.Command3->geometry(), QRect(384, 80, 105, 33));
    EXPECT_DOUBLE_EQ(form.Text1->font().pointSizeF(), 11.25);
    EXPECT_EQ(form.Timer1->interval(), devicelink::tick_interval_ms());
    // Asserts that the timer is stopped once construction ends.
    EXPECT_FALSE(form.Timer1->isActive());  // it runs only inside waits
}

// Replies scripted byte by byte, through the plain platform double.
class adjust_form1_replies : public testing_support::fake_platform_test {
protected:
    testing_support::desktop_doubles doubles;
};

TEST_F(adjust_form1_replies, one_nonzero_reply_byte_counts_and_the_report_id_does_not)
{
    struct reply_case {
        std::vector<std::uint8_t> reply;
        bool answers;
    };
    // Replies are zero-padded to 65 bytes. A nonzero byte at index 8 counts as an answer, while a
    // nonzero byte at index 0 (the report id) or at index 9 does not.
    for (const reply_case& c :
         {reply_case{{0, 0, 0, 0, 0, 0, 0, 0, 0x01}, true}, reply_case{{0x07, 0, 0, 0, 0, 0, 0, 0, 0}, false},
          reply_case{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}, false}}) {
        // Each case reattaches the link and resets the platform, so one case's queued reply cannot
        // serve the next.
        testing_support::attach_link(platform);
        platform = {};
        platform.add("/dev/hidraw0", {0x17A7, 0x0001, 0});
        std::vector<std::uint8_t> r(65, 0);
        std::copy(c.reply.begin(), c.reply.end(), r.begin());
        platform.interfaces[0].answers.push_back(r);
        adjust::Form1 form;
        EXPECT_EQ(form.Text1->text(), c.answers ? connect_text : no_connect_text);
        EXPECT_EQ(adjust::connected, c.answers ? 1 : 0);
    }
}

TEST_F(adjust_form1_replies, no_unit_sends_nothing_and_disables_everything)
{
    platform.add("/dev/hidraw0", {0x046D, 0xC077, 0}, {9, 2});
    adjust::Form1 form;
    EXPECT_EQ(form.Text1->text(), no_connect_text);
    EXPECT_TRUE(all_buttons_enabled(form, false));
    EXPECT_EQ(adjust::connected, 0);
    // With no matching device, nothing is written and no handle is left open.
    EXPECT_TRUE(platform.written.empty());
    EXPECT_EQ(platform.open_handles, 0);
}

}  // namespace
