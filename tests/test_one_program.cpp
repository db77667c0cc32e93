// One program at a time on a unit: two programs against one virtual unit, in
// both orders, zova3 against zova3 and a window in-process against zova3. The
// second is refused, sends nothing, and the frames never interleave.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include "adjust/capture_window.h"
#include "adjust/main_window.h"
#include "adjust/remote_window.h"
#include "adjust/timing_window.h"
#include "adjust/windows.h"
#include "desktop/unit_texts.h"
#include "devicelink/commands.h"
#include "devicelink/transport/linux_platform.h"
#include "devicelink/unit_lock.h"
#include "files/qt/input_file.h"
#include "flash_fixture.h"
#include "package/run.h"
#include "support/build_paths.h"
#include "support/doubles.h"
#include "support/link_session.h"
#include "support/socket_unit.h"
#include "support/zova3_bench.h"
#include "update/mcu_dialog.h"
#include "update/update_window.h"

namespace {

using testing_support::shown;
using testing_support::traced_frame;
using testing_support::zova3_bench;
using testing_support::zova3_outcome;

// A package of one 64 KiB image: long enough to be caught in the middle.
QString long_package(const QString& folder)
{
    testing_support::write_all(folder + "/big.bin", QByteArray(65536, '\x5A'));
    const QString path = folder + "/big.z3b";
    testing_support::write_all(path, "download,big.bin,&H100000\r\n");
    return path;
}

// How many frames the package's run sends after the presence query.
std::size_t frames_of(const QString& package)
{
    const package::package_plan plan = package::check_package(files::encode_path(package));
    std::size_t n = 0;
    for (const package::planned_entry& p : plan.entries) {
        n += package::cost_of(p).frames_out;
    }
    return n;
}

// zova3 started in this process's runtime directory (the one socket_units set).
zova3_outcome run_zova3_here(const QStringList& arguments)
{
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    p.start(testing_support::zova3_program(), arguments);
    return zova3_bench::finish(p);
}

TEST(one_program_at_a_time, a_second_zova3_is_refused_while_the_first_writes_and_sends_nothing)
{
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    const QString package = long_package(bench.file("."));
    const auto first = bench.launch({"update", package});
    QString seen;
    ASSERT_TRUE(zova3_bench::read_until(*first, seen, "writing the package"));
    for (const QStringList& second :
         {QStringList{"key", "menu"}, QStringList{"timing", "show"}, QStringList{"update", package}}) {
        const zova3_outcome o = bench.run(second);
        EXPECT_EQ(o.exit_code, 4) << shown(o);
        EXPECT_TRUE(o.err.endsWith(QString("zova3-sim.sock is in use by zova3, process %1\n").arg(first->processId())))
            << shown(o);
    }
    const zova3_outcome done = zova3_bench::finish(*first, seen);
    EXPECT_EQ(done.exit_code, 0) << shown(done);
    // Once the first has ended, the unit is free again.
    const zova3_outcome after = bench.run({"key", "menu"});
    EXPECT_EQ(after.exit_code, 0) << shown(after);

    const std::vector<traced_frame> frames = bench.stop_sim();
    const auto runs = testing_support::runs_of(frames);
    ASSERT_EQ(runs.size(), 2u);  // the refused ones sent not even their presence query
    EXPECT_EQ(runs[0].size(), 1 + frames_of(package));
    ASSERT_EQ(runs[1].size(), 2u);
    EXPECT_EQ(runs[1][1].bytes[0], devicelink::code_remote_key) << runs[1][1].name.toStdString();
}

TEST(one_program_at_a_time, the_lock_goes_with_a_killed_holder)
{
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    const auto first = bench.launch({"update", long_package(bench.file("."))});
    QString seen;
    ASSERT_TRUE(zova3_bench::read_until(*first, seen, "writing the package"));
    first->kill();
    first->waitForFinished(5000);
    const zova3_outcome o = bench.run({"key", "menu"});
    EXPECT_EQ(o.exit_code, 0) << shown(o);
}

// zova3 timing set and timing load hold the unit from their enter frame to
// their leave frame: another zova3 asking meanwhile is refused, and no frame
// of another program lands inside the session.
TEST(one_program_at_a_time, a_zova3_timing_session_holds_the_unit_until_it_leaves)
{
    for (const QStringList& command :
         {QStringList{"timing", "load", "syc.bin"}, QStringList{"timing", "set", "h2pos=1000"}}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        zova3_bench bench;
        ASSERT_TRUE(bench.start_sim({"--link-pace"}));
        testing_support::write_all(bench.file("syc.bin"), QByteArray(257, '\x01'));
        const auto first = bench.launch(command);
        // The keys start once the session has the unit: the lock names it.
        const QByteArray holder = "zova3 " + QByteArray::number(first->processId()) + "\n";
        while (testing_support::read_all(bench.socket_path() + ".lock") != holder && !first->waitForFinished(1)) {
        }
        int refused = 0;
        while (first->state() != QProcess::NotRunning && !first->waitForFinished(20)) {
            const zova3_outcome o = bench.run({"key", "menu"});
            if (o.exit_code == 4) {
                ++refused;
                // As the session lets go, its name is gone a moment before its lock.
                EXPECT_TRUE(o.err.contains(QString("is in use by zova3, process %1").arg(first->processId())) ||
                            o.err.contains("is in use by another program"))
                    << shown(o);
            } else {
                EXPECT_EQ(o.exit_code, 0) << shown(o);
            }
        }
        EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
        EXPECT_GT(refused, 0);
        const std::vector<traced_frame> frames = bench.stop_sim();
        bool inside = false;
        int sessions = 0;
        for (const traced_frame& f : frames) {
            if (f.bytes[0] == devicelink::code_timing_mode) {
                inside = f.bytes[1] == 1;
                sessions += inside ? 1 : 0;
            }
            EXPECT_FALSE(inside && f.bytes[0] == devicelink::code_remote_key) << "a key inside the session";
        }
        EXPECT_FALSE(inside) << "the session ended with its leave frame";
        EXPECT_GE(sessions, 1);
    }
}

// Where each kind of unit keeps its lock, and what a program that finds it
// taken learns: the holder's name and process, whatever it wrote.
TEST(one_program_at_a_time, lock_files_and_their_holders)
{
    const std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    EXPECT_EQ(devicelink::lock_file_of("/dev/hidraw3"), runtime + "/zova3/hidraw3.lock");
    EXPECT_EQ(devicelink::lock_file_of("/run/x/zova3/unit.sock"), "/run/x/zova3/unit.sock.lock");
    EXPECT_EQ(devicelink::lock_file_of("inproc:0"), "");

    const std::string saved = devicelink::device_path;
    devicelink::device_path = "/dev/hidraw7";
    const std::string file = devicelink::lock_file_of(devicelink::device_path);
    struct holder_case {
        QByteArray written;
        std::string program;
        long pid;
    };
    const holder_case cases[] = {
        {"vsupdate 4242\n", "vsupdate", 4242}, {"", "", 0},  // taken, its name not written yet
    };
    for (const holder_case& c : cases) {
        // Another program's hold: a descriptor of its own, flocked.
        const int other = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        ASSERT_EQ(::write(other, c.written.constData(), static_cast<std::size_t>(c.written.size())), c.written.size());
        const devicelink::lock_attempt refused = devicelink::lock_unit();
        ASSERT_TRUE(refused.busy.has_value());
        EXPECT_EQ(refused.busy->program, c.program);
        EXPECT_EQ(refused.busy->pid, c.pid);
        ::close(other);
    }
    {
        const devicelink::lock_attempt taken = devicelink::lock_unit();
        EXPECT_FALSE(taken.busy.has_value());
        // An operation inside another of the same program takes nothing of its own.
        const devicelink::lock_attempt nested = devicelink::lock_unit();
        EXPECT_FALSE(nested.busy.has_value());
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(program_invocation_short_name) + " " + QByteArray::number(::getpid()) + "\n");
        const int other = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
        ::close(other);
    }
    const int other = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);  // released with the operation
    ::close(other);
    devicelink::device_path = saved;
}

// A hidraw node hands every input report to every program that has it open;
// the virtual unit does the same with its connections.
TEST(one_program_at_a_time, the_virtual_unit_answers_every_connection)
{
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    int fds[2];
    for (int& fd : fds) {
        fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = bench.socket_path().toLocal8Bit();
        std::copy(path.begin(), path.end(), address.sun_path);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        std::uint8_t greeting[16];
        ASSERT_EQ(::recv(fd, greeting, sizeof(greeting), 0), 10);
    }
    const std::uint8_t presence[9] = {0, 0x02, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(::send(fds[0], presence, sizeof(presence), 0), 9);
    std::vector<std::uint8_t> replies[2];
    for (int i = 0; i < 2; ++i) {
        pollfd p{fds[i], POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1) << "connection " << i;
        std::uint8_t reply[256];
        const ssize_t got = ::recv(fds[i], reply, sizeof(reply), 0);
        ASSERT_GT(got, 1);
        replies[i].assign(reply, reply + got);
    }
    EXPECT_EQ(replies[0], replies[1]);
    for (const int fd : fds) {
        ::close(fd);
    }
}

class window_and_zova3 : public ::testing::Test {
protected:
    void SetUp() override
    {
        unit = &sockets.serve("unit");
        testing_support::attach_link(platform);
    }
    void TearDown() override
    {
        delete update::form2();
        testing_support::detach_link();
        sockets.stop();
    }
    testing_support::socket_units sockets;
    sim::unit* unit = nullptr;
    devicelink::linux_platform platform;
    testing_support::desktop_doubles doubles;
};

// The window writes; zova3, started in the middle of it, is refused with the
// window's program and process named, and sends nothing.
TEST_F(window_and_zova3, zova3_is_refused_while_the_window_writes)
{
    const QString package = long_package(QString::fromStdString(sockets.directory()));
    update::Form1 form;
    std::optional<zova3_outcome> second;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (update::updating() && !second) {
            second = run_zova3_here({"key", "menu"});
        }
    });
    during.start(0);
    doubles.dialogs.answers.push_back(package);
    QTest::mouseClick(form.Command21, Qt::LeftButton);
    during.stop();
    EXPECT_EQ(form.Text1->text(), QStringLiteral("アップデート　正常終了"));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->exit_code, 4) << shown(*second);
    EXPECT_TRUE(second->err.endsWith(QString("unit.sock is in use by %1, process %2\n")
                                         .arg(QString::fromLocal8Bit(program_invocation_short_name))
                                         .arg(::getpid())))
        << shown(*second);
    std::lock_guard lock(sockets.guard);
    // The window's presence query at its start, then its update alone.
    EXPECT_EQ(unit->log.size(), 1 + frames_of(package));
}

// zova3 writes; the window, asked to update in the middle of it, says who has
// the unit, sends nothing and keeps its buttons; once zova3 is done it writes.
TEST_F(window_and_zova3, the_window_is_refused_while_zova3_writes)
{
    const QString package = long_package(QString::fromStdString(sockets.directory()));
    update::Form1 form;
    {
        std::lock_guard lock(sockets.guard);
        ASSERT_EQ(unit->log.size(), 1u);  // the window's presence query
    }
    QProcess first;
    first.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    first.start(testing_support::zova3_program(), {"update", package});
    QString seen;
    ASSERT_TRUE(zova3_bench::read_until(first, seen, "writing the package"));
    doubles.dialogs.answers.push_back(package);
    QTest::mouseClick(form.Command21, Qt::LeftButton);
    EXPECT_EQ(form.Text2->text(), desktop::in_use_text({"zova3", static_cast<long>(first.processId())}));
    EXPECT_EQ(form.Text2->text(), QStringLiteral("ZOVA-3はzova3（プロセス %1）が使用中です。").arg(first.processId()));
    EXPECT_TRUE(form.Command21->isEnabled());
    EXPECT_TRUE(form.Command1->isEnabled());
    const zova3_outcome done = zova3_bench::finish(first, seen);
    EXPECT_EQ(done.exit_code, 0) << shown(done);
    {
        std::lock_guard lock(sockets.guard);
        EXPECT_EQ(unit->log.size(), 1 + 1 + frames_of(package));
    }
    doubles.dialogs.answers.push_back(package);
    QTest::mouseClick(form.Command21, Qt::LeftButton);
    EXPECT_EQ(form.Text1->text(), QStringLiteral("アップデート　正常終了"));
    std::lock_guard lock(sockets.guard);
    EXPECT_EQ(unit->log.size(), 1 + 1 + 2 * frames_of(package));
}

// vsadjust stays open beside a zova3 that writes: a key, the timing window's
// opening and a command-file load are each refused with the holder named on
// the main window's status line, and nothing reaches the unit; once zova3 is
// done, the same key goes out.
TEST_F(window_and_zova3, vsadjust_sends_nothing_while_zova3_writes)
{
    const QString folder = QString::fromStdString(sockets.directory());
    const QString package = long_package(folder);
    adjust::Form1 form;
    QProcess first;
    first.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    first.start(testing_support::zova3_program(), {"update", package});
    QString seen;
    ASSERT_TRUE(zova3_bench::read_until(first, seen, "writing the package"));
    const QString in_use = QStringLiteral("ZOVA-3はzova3（プロセス %1）が使用中です。").arg(first.processId());

    adjust::show_form2();
    ASSERT_NE(adjust::form2(), nullptr);
    const adjust::remote_button& key = adjust::remote_buttons[1];
    ASSERT_NE(key.code, adjust::power_key);
    QPushButton* key_button = adjust::form2()->findChild<QPushButton*>(QStringLiteral("Command%1").arg(key.number));
    ASSERT_NE(key_button, nullptr);
    QTest::mouseClick(key_button, Qt::LeftButton);
    EXPECT_EQ(form.Text1->text(), in_use);

    form.Text1->clear();
    QTest::mouseClick(form.Command1, Qt::LeftButton);  // the timing window, which reads the unit as it opens
    EXPECT_EQ(form.Text1->text(), in_use);
    EXPECT_EQ(adjust::form6(), nullptr);

    // The capture window's check as it opens is refused in its own text box.
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    ASSERT_NE(adjust::form5(), nullptr);
    EXPECT_EQ(adjust::form5()->Text1->toPlainText(), in_use);
    EXPECT_TRUE(adjust::form5()->Command5->isEnabled());
    adjust::form5()->close();

    form.Text1->clear();
    doubles.dialogs.answers.push_back(folder + "/big.bin");
    QTest::mouseClick(form.Command10, Qt::LeftButton);
    EXPECT_EQ(form.Text1->text(), in_use);
    EXPECT_TRUE(form.Command10->isEnabled());
    EXPECT_TRUE(key_button->isEnabled());

    const zova3_outcome done = zova3_bench::finish(first, seen);
    EXPECT_EQ(done.exit_code, 0) << shown(done);
    {
        std::lock_guard lock(sockets.guard);
        // vsadjust's presence query, then zova3's run alone.
        EXPECT_EQ(unit->log.size(), 1 + 1 + frames_of(package));
    }
    QTest::mouseClick(key_button, Qt::LeftButton);
    std::lock_guard lock(sockets.guard);
    ASSERT_EQ(unit->log.size(), 1 + 1 + frames_of(package) + 1);
    EXPECT_EQ(unit->log.back().bytes[0], devicelink::code_remote_key);
    EXPECT_EQ(unit->log.back().bytes[1], key.code);
    adjust::form2()->close();
}

// Both windows opened while zova3 writes: their start-up check finds the unit
// in use, says by whom where a refused node would be named, and sends not
// even its presence query.
TEST_F(window_and_zova3, the_windows_start_up_check_sends_nothing_while_zova3_writes)
{
    const QString package = long_package(QString::fromStdString(sockets.directory()));
    QProcess first;
    first.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    first.start(testing_support::zova3_program(), {"update", package});
    QString seen;
    ASSERT_TRUE(zova3_bench::read_until(first, seen, "writing the package"));
    const QString in_use = QStringLiteral("ZOVA-3はzova3（プロセス %1）が使用中です。").arg(first.processId());
    {
        adjust::Form1 form;
        EXPECT_EQ(form.Text1->text(), QStringLiteral("ＺＯＶＡ－３　No　Ｃｏｎｎｅｃｔ　") + in_use);
        EXPECT_EQ(adjust::connected, 0);
        for (QPushButton* b : {form.Command1, form.Command2, form.Command3, form.Command10}) {
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        }
    }
    {
        update::Form1 form;
        EXPECT_EQ(form.Text1->text(), QStringLiteral("ZOVA-3を認識できません。"));
        EXPECT_EQ(form.Text2->text(), in_use);
        EXPECT_FALSE(form.Command21->isEnabled());
    }
    const zova3_outcome done = zova3_bench::finish(first, seen);
    EXPECT_EQ(done.exit_code, 0) << shown(done);
    std::lock_guard lock(sockets.guard);
    // zova3's presence query and its run, alone.
    ASSERT_EQ(unit->log.size(), 1 + frames_of(package));
    EXPECT_EQ(unit->log.front().bytes[0], devicelink::code_presence_query);
}

// The capture window opened while zova3 writes: its check is refused, and the
// buttons stay usable. A press while zova3 still writes is refused too and
// sends nothing; the press after it checks the unit first, then does its work.
TEST_F(window_and_zova3, the_capture_window_checks_again_at_the_next_press)
{
    const QString package = long_package(QString::fromStdString(sockets.directory()));
    adjust::Form1 form;
    QProcess first;
    first.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    first.start(testing_support::zova3_program(), {"update", package});
    QString seen;
    ASSERT_TRUE(zova3_bench::read_until(first, seen, "writing the package"));
    const QString in_use = QStringLiteral("ZOVA-3はzova3（プロセス %1）が使用中です。").arg(first.processId());

    QTest::mouseClick(form.Command3, Qt::LeftButton);
    adjust::Form5* capture = adjust::form5();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->Text1->toPlainText(), in_use);
    EXPECT_TRUE(capture->Command1->isEnabled());
    EXPECT_TRUE(capture->Command2->isEnabled());
    EXPECT_TRUE(capture->Command5->isEnabled());
    capture->Text1->clear();
    QTest::mouseClick(capture->Command1, Qt::LeftButton);
    EXPECT_EQ(capture->Text1->toPlainText(), in_use);
    EXPECT_EQ(capture->Command1->text(), QStringLiteral("静止"));
    EXPECT_TRUE(capture->Command1->isEnabled());
    EXPECT_TRUE(capture->Command2->isEnabled());

    const zova3_outcome done = zova3_bench::finish(first, seen);
    EXPECT_EQ(done.exit_code, 0) << shown(done);
    const std::size_t before = 1 + 1 + frames_of(package);  // vsadjust's presence query, then zova3's run
    {
        std::lock_guard lock(sockets.guard);
        ASSERT_EQ(unit->log.size(), before);
    }
    QTest::mouseClick(capture->Command1, Qt::LeftButton);
    EXPECT_EQ(
        capture->Text1->toPlainText(),
        QStringLiteral("ZOVA-3 Capture 準備完了\nキャプチャー操作中は本体やリモコンのボタンを操作しないでください。"));
    EXPECT_EQ(capture->Command1->text(), QStringLiteral("静止中"));
    {
        std::lock_guard lock(sockets.guard);
        ASSERT_EQ(unit->log.size(), before + 2);
        EXPECT_EQ(unit->log[before].bytes[0], devicelink::code_picture_info);
        EXPECT_EQ(unit->log[before + 1].bytes[0], devicelink::code_set_freeze);
        EXPECT_EQ(unit->log[before + 1].bytes[1], 1);
        EXPECT_TRUE(unit->picture.frozen);
    }
    // Checked once: the next press only sends its own frame.
    QTest::mouseClick(capture->Command1, Qt::LeftButton);
    EXPECT_EQ(capture->Command1->text(), QStringLiteral("静止"));
    std::lock_guard lock(sockets.guard);
    ASSERT_EQ(unit->log.size(), before + 3);
    EXPECT_EQ(unit->log[before + 2].bytes[0], devicelink::code_set_freeze);
    EXPECT_EQ(unit->log[before + 2].bytes[1], 0);
    capture->close();
}

}  // namespace

namespace {

// The timing window owns the unit from its enter frame to its leave frame:
// zova3 is refused for the whole time it is open, at the start and after a
// change alike, while vsadjust's own remote panel still sends; closing the
// window sends the leave frame, and then zova3 gets the unit.
TEST_F(window_and_zova3, the_timing_window_holds_the_unit_until_it_has_left_timing_access)
{
    adjust::Form1 form;
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    adjust::Form6* timing = adjust::form6();
    ASSERT_NE(timing, nullptr);
    {
        std::lock_guard lock(sockets.guard);
        ASSERT_TRUE(unit->timing.in_timing_mode);
    }
    const QString in_use = QString("unit.sock is in use by %1, process %2\n")
                               .arg(QString::fromLocal8Bit(program_invocation_short_name))
                               .arg(::getpid());
    const auto refused_now = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const QStringList& second :
             {QStringList{"key", "menu"}, QStringList{"timing", "show"}, QStringList{"timing", "set", "h2pos=100"}}) {
            const zova3_outcome o = run_zova3_here(second);
            EXPECT_EQ(o.exit_code, 4) << shown(o);
            EXPECT_TRUE(o.err.endsWith(in_use)) << shown(o);
        }
    };
    refused_now("just opened");
    timing->h2pos->setValue(timing->h2pos->value() + 1);
    QTest::qWait(50);
    refused_now("after a change");

    // vsadjust's own windows share the link with the session.
    adjust::show_form2();
    ASSERT_NE(adjust::form2(), nullptr);
    const adjust::remote_button& key = adjust::remote_buttons[1];
    QPushButton* key_button = adjust::form2()->findChild<QPushButton*>(QStringLiteral("Command%1").arg(key.number));
    ASSERT_NE(key_button, nullptr);
    QTest::mouseClick(key_button, Qt::LeftButton);
    {
        std::lock_guard lock(sockets.guard);
        ASSERT_FALSE(unit->log.empty());
        EXPECT_EQ(unit->log.back().bytes[0], devicelink::code_remote_key);
        EXPECT_TRUE(unit->timing.in_timing_mode);
    }
    adjust::form2()->close();
    refused_now("after a key of its own");

    timing->close();
    QTest::qWait(10);
    {
        std::lock_guard lock(sockets.guard);
        ASSERT_FALSE(unit->log.empty());
        EXPECT_EQ(unit->log.back().bytes[0], devicelink::code_timing_mode);
        EXPECT_EQ(unit->log.back().bytes[1], 0x00);
        EXPECT_FALSE(unit->timing.in_timing_mode);
    }
    const zova3_outcome after = run_zova3_here({"key", "menu"});
    EXPECT_EQ(after.exit_code, 0) << shown(after);
}

}  // namespace

// A device node is locked on itself, so that every account that can open it
// shares the one lock; the holder is named by the kernel, not by a file.
TEST(one_program_at_a_time, a_device_node_is_locked_on_itself)
{
    const std::string saved = devicelink::device_path;
    devicelink::device_path = "/dev/null";
    {
        const devicelink::lock_attempt taken = devicelink::lock_unit();
        ASSERT_FALSE(taken.busy.has_value());
        const int other = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
        ::close(other);
    }
    {
        // Another holder, as another account's program would hold it.
        const int other = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        const devicelink::lock_attempt refused = devicelink::lock_unit();
        ASSERT_TRUE(refused.busy.has_value());
        EXPECT_EQ(refused.busy->pid, ::getpid());
        EXPECT_EQ(refused.busy->program, std::string(program_invocation_short_name).substr(0, 15));
        ::close(other);
    }
    const devicelink::lock_attempt freed = devicelink::lock_unit();
    EXPECT_FALSE(freed.busy.has_value());
    devicelink::device_path = saved;
}
