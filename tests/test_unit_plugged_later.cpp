// A window started before the unit: the unit that appears afterwards (here a
// virtual unit's socket, and its folder with it) is noticed without polling,
// and the start-up check runs again and leaves the window usable.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "adjust/main_window.h"
#include "adjust/remote_window.h"
#include "adjust/windows.h"
#include "desktop/unit_watch.h"
#include "devicelink/link.h"
#include "devicelink/transport/linux_platform.h"
#include "devicelink/unit_lock.h"
#include "sim/server.h"
#include "support/build_paths.h"
#include "support/doubles.h"
#include "support/link_session.h"
#include "support/socket_unit.h"
#include "support/virtual_unit.h"
#include "update/mcu_dialog.h"
#include "update/update_window.h"

namespace {

using testing_support::bytes;

constexpr int noticed_within_ms = 5000;

// A virtual unit on a socket that is stopped and started again, as an owner
// restarts zova3-sim: each start is a unit just switched on, and every
// connection to the one before is closed.
class restartable_unit {
public:
    explicit restartable_unit(std::string path) : path_(std::move(path)) {}
    ~restartable_unit() { stop(); }
    restartable_unit(const restartable_unit&) = delete;
    restartable_unit& operator=(const restartable_unit&) = delete;

    void start()
    {
        served_ = std::make_unique<sim::unit>();
        stop_.store(false);
        fd_ = sim::listen_on(path_);
        ASSERT_GE(fd_, 0);
        thread_ = std::thread([this, u = served_.get(), fd = fd_] { sim::serve(*u, fd, stop_, guard_); });
    }
    void stop()
    {
        if (!thread_.joinable()) {
            return;
        }
        stop_.store(true);
        thread_.join();
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    std::size_t frames_received()
    {
        const std::lock_guard<std::mutex> lock(guard_);
        return served_->log.size();
    }
    std::vector<std::uint8_t> remote_keys()
    {
        const std::lock_guard<std::mutex> lock(guard_);
        return served_->remote_keys;
    }

private:
    std::string path_;
    std::unique_ptr<sim::unit> served_;
    std::atomic<bool> stop_{false};
    std::mutex guard_;
    std::thread thread_;
    int fd_ = -1;
};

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
    // Holds the lock of the unit at path as another program would, named
    // as vsadjust's timing window; let go when the descriptor is closed.
    static int hold_as_other_program(const std::string& path)
    {
        const std::string file = devicelink::lock_file_of(path);
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        const std::string name = "vsadjust 4242\n";
        EXPECT_EQ(::pwrite(fd, name.data(), name.size(), 0), static_cast<ssize_t>(name.size()));
        return fd;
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

        doubles.dialogs.answers.push_back(testing_support::source_path("examples/example.z3b"));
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

// The unit stopped and started again while the window sat idle: the window
// still holds its connection to the unit that went. The next click must reach
// the unit that is there now, with no word of a write error or a cut.
TEST_F(plugged_later, after_a_restart_the_next_update_reaches_the_unit)
{
    ASSERT_EQ(::mkdir(sockets.directory().c_str(), 0700), 0);
    restartable_unit unit(sockets.path("unit"));
    unit.start();
    update::Form1 form;
    form.show();
    ASSERT_EQ(form.Text1->text(), QStringLiteral("ZOVA-3を認識しました。"));
    const std::uint64_t losses = devicelink::lost_count();

    unit.stop();
    unit.start();
    doubles.dialogs.answers.push_back(testing_support::source_path("examples/example.z3b"));
    QTest::mouseClick(form.Command21, Qt::LeftButton);
    EXPECT_EQ(form.Text1->text(), QStringLiteral("アップデート　正常終了"));
    EXPECT_GT(unit.frames_received(), 0u);
    EXPECT_EQ(devicelink::lost_count(), losses);
    ASSERT_NE(update::form2(), nullptr);
    QTest::mouseClick(update::form2()->Command1, Qt::LeftButton);
    delete update::form2();
}

TEST_F(plugged_later, after_a_restart_the_first_remote_key_reaches_the_unit)
{
    ASSERT_EQ(::mkdir(sockets.directory().c_str(), 0700), 0);
    restartable_unit unit(sockets.path("unit"));
    unit.start();
    adjust::Form1 form;
    form.show();
    ASSERT_EQ(adjust::connected, 1);
    adjust::show_form2();
    ASSERT_NE(adjust::form2(), nullptr);
    auto* key =
        adjust::form2()->findChild<QPushButton*>(QStringLiteral("Command%1").arg(adjust::remote_buttons[1].number));
    ASSERT_NE(key, nullptr);
    ASSERT_NE(adjust::remote_buttons[1].code, adjust::power_key);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        unit.stop();
        unit.start();
        QTest::mouseClick(key, Qt::LeftButton);
        EXPECT_EQ(unit.remote_keys(),
                  std::vector<std::uint8_t>{static_cast<std::uint8_t>(adjust::remote_buttons[1].code)});
    }
    adjust::form2()->close();
    delete adjust::form2();
}

// Two windows opened before the unit; when it comes, another program holds
// it. Both say who, send nothing, and ask again only while refused: both end
// connected once it is let go, and then nothing wakes them.
TEST_F(plugged_later, windows_refused_when_the_unit_came_are_connected_once_it_is_free)
{
    adjust::Form1 adjust_form;
    update::Form1 update_form;
    adjust_form.show();
    update_form.show();
    ASSERT_EQ(::mkdir(sockets.directory().c_str(), 0700), 0);
    const int holder = hold_as_other_program(sockets.path("unit"));
    sim::unit& u = sockets.serve("unit");

    const QString in_use = QStringLiteral("ZOVA-3はvsadjust（プロセス 4242）が使用中です。");
    QTRY_COMPARE_WITH_TIMEOUT(update_form.Text2->text(), in_use, noticed_within_ms);
    QTRY_COMPARE_WITH_TIMEOUT(adjust_form.Text1->text(), QStringLiteral("ＺＯＶＡ－３　No　Ｃｏｎｎｅｃｔ　") + in_use,
                              noticed_within_ms);
    QTest::qWait(1500);
    EXPECT_EQ(update_form.Text2->text(), in_use);
    EXPECT_FALSE(update_form.Command21->isEnabled());
    EXPECT_FALSE(adjust_form.Command1->isEnabled());
    EXPECT_TRUE(desktop::waiting_for_unit());
    EXPECT_EQ(frames_received(u), 0u);

    ::close(holder);
    QTRY_COMPARE_WITH_TIMEOUT(adjust_form.Text1->text(), QStringLiteral("ＺＯＶＡ－３  Ｃｏｎｎｅｃｔ"),
                              noticed_within_ms);
    QTRY_COMPARE_WITH_TIMEOUT(update_form.Text1->text(), QStringLiteral("ZOVA-3を認識しました。"), noticed_within_ms);
    EXPECT_TRUE(update_form.Command21->isEnabled());
    EXPECT_TRUE(adjust_form.Command1->isEnabled());
    EXPECT_FALSE(desktop::waiting_for_unit());
    // Each window's one presence query.
    EXPECT_EQ(frames_received(u), 2u);
}

// vsupdate opened while vsadjust's timing window holds the unit: it says who
// has it, and is ready as soon as the unit is let go.
TEST_F(plugged_later, vsupdate_opened_while_the_unit_is_held_recovers_when_it_is_let_go)
{
    sim::unit& u = plug_in();
    const int holder = hold_as_other_program(sockets.path("unit"));
    update::Form1 form;
    form.show();
    EXPECT_EQ(form.Text2->text(), QStringLiteral("ZOVA-3はvsadjust（プロセス 4242）が使用中です。"));
    EXPECT_FALSE(form.Command21->isEnabled());
    EXPECT_TRUE(desktop::waiting_for_unit());

    ::close(holder);
    QTRY_COMPARE_WITH_TIMEOUT(form.Text1->text(), QStringLiteral("ZOVA-3を認識しました。"), noticed_within_ms);
    EXPECT_TRUE(form.Command21->isEnabled());
    EXPECT_FALSE(desktop::waiting_for_unit());
    EXPECT_EQ(frames_received(u), 1u);
}

}  // namespace
