// A window started before the unit: the unit that appears afterwards (here a
// virtual unit's socket, and its folder with it) is noticed without polling,
// and the start-up check runs again and leaves the window usable.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "adjust/main_window.h"
#include "desktop/unit_watch.h"
#include "devicelink/transport/linux_platform.h"
#include "support/doubles.h"
#include "support/link_session.h"
#include "support/socket_unit.h"
#include "support/virtual_unit.h"
#include "update/mcu_dialog.h"
#include "update/update_window.h"

namespace {

using testing_support::bytes;

constexpr int noticed_within_ms = 5000;

class plugged_later : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The virtual units' folder is made with the first unit.
        ASSERT_EQ(::rmdir(sockets.directory().c_str()), 0);
        testing_support::attach_link(platform);
    }
    void TearDown() override
    {
        testing_support::detach_link();
        sockets.stop();
    }
    sim::unit& plug_in()
    {
        EXPECT_EQ(::mkdir(sockets.directory().c_str(), 0700), 0);
        return sockets.serve("unit");
    }
    std::size_t frames_received(sim::unit& u)
    {
        const std::lock_guard<std::mutex> lock(sockets.guard);
        return u.log.size();
    }

    testing_support::socket_units sockets;
    devicelink::linux_platform platform;
    testing_support::desktop_doubles doubles;
};

TEST_F(plugged_later, vsadjust_runs_its_check_again_and_enables_its_buttons)
{
    adjust::Form1 form;
    form.show();
    EXPECT_EQ(form.Text1->text(), QStringLiteral("ＺＯＶＡ－３　No　Ｃｏｎｎｅｃｔ"));
    EXPECT_FALSE(form.Command1->isEnabled());
    EXPECT_TRUE(desktop::waiting_for_unit());
    // Until a unit appears the window stays as it is.
    QTest::qWait(300);
    EXPECT_EQ(form.Text1->text(), QStringLiteral("ＺＯＶＡ－３　No　Ｃｏｎｎｅｃｔ"));

    sim::unit& u = plug_in();
    QTRY_COMPARE_WITH_TIMEOUT(form.Text1->text(), QStringLiteral("ＺＯＶＡ－３  Ｃｏｎｎｅｃｔ"), noticed_within_ms);
    EXPECT_EQ(adjust::connected, 1);
    for (QPushButton* b : {form.Command1, form.Command2, form.Command3, form.Command10}) {
        EXPECT_TRUE(b->isEnabled());
    }
    EXPECT_FALSE(desktop::waiting_for_unit());
    // The check's one presence query, and nothing more.
    EXPECT_EQ(frames_received(u), 1u);
    {
        const std::lock_guard<std::mutex> lock(sockets.guard);
        EXPECT_EQ(u.log.front().bytes, bytes({0x02, 0, 0, 0, 0, 0, 0, 0}));
    }
}

TEST_F(plugged_later, vsupdate_recognises_the_unit_and_writes_a_package)
{
    {
        update::Form1 form;
        form.show();
        EXPECT_EQ(form.Text1->text(), QStringLiteral("ZOVA-3を認識できません。"));
        EXPECT_EQ(form.Text2->text(), QStringLiteral("ZOVA-3の電源を入れて本ソフトを再起動してください。"));
        EXPECT_FALSE(form.Command21->isEnabled());

        plug_in();
        QTRY_COMPARE_WITH_TIMEOUT(form.Text1->text(), QStringLiteral("ZOVA-3を認識しました。"), noticed_within_ms);
        EXPECT_EQ(form.Text2->text(), QStringLiteral("正常接続されています。"));
        ASSERT_TRUE(form.Command21->isEnabled());

        doubles.dialogs.answers.push_back(QStringLiteral(ZOVA_SOURCE_DIR "/examples/example.z3b"));
        QTest::mouseClick(form.Command21, Qt::LeftButton);
        EXPECT_EQ(form.Text1->text(), QStringLiteral("アップデート　正常終了"));
        ASSERT_NE(update::form2(), nullptr);
        QTest::mouseClick(update::form2()->Command1, Qt::LeftButton);
        delete update::form2();
    }
    EXPECT_FALSE(desktop::waiting_for_unit());
}

// A window that found its unit watches for nothing; one that closes stops watching.
TEST_F(plugged_later, only_a_window_without_a_unit_watches)
{
    {
        adjust::Form1 form;
        EXPECT_TRUE(desktop::waiting_for_unit());
    }
    EXPECT_FALSE(desktop::waiting_for_unit());
    plug_in();
    adjust::Form1 form;
    EXPECT_EQ(adjust::connected, 1);
    EXPECT_FALSE(desktop::waiting_for_unit());
}

// The seam: a notice with still no unit changes nothing and keeps watching.
TEST_F(plugged_later, a_notice_without_a_unit_keeps_the_text_and_the_watch)
{
    update::Form1 form;
    desktop::notice_plugged_unit();
    QTest::qWait(400);
    EXPECT_EQ(form.Text1->text(), QStringLiteral("ZOVA-3を認識できません。"));
    EXPECT_EQ(form.Text2->text(), QStringLiteral("ZOVA-3の電源を入れて本ソフトを再起動してください。"));
    EXPECT_TRUE(desktop::waiting_for_unit());
}

}  // namespace
