// The windows on a real kernel: run in the kernel tests' guest on a display
// server of its own, against the unit behind a USB gadget (or, for the
// reference, a virtual unit on a socket). Each kernel scenario runs the case
// it needs and checks what the unit received; what only the window can tell
// is checked here. The scenario names what the case works with:
//   ZOVA3_DEVICE         the unit to use (unset: the one the link finds)
//   ZOVA_KERNEL_SERIAL   the serial number of the unit's USB device
//   ZOVA_KERNEL_PORT     the host port it hangs on, for a pull
//   ZOVA_KERNEL_TRACE    the unit's trace, one line for each frame received
//   ZOVA_KERNEL_READY    a file made once the window is up and idle
//   ZOVA_KERNEL_RUNS     the soak's updates (30 unless named)
//   ZOVA_KERNEL_SAID     a file that gets each message the window shows
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "adjust/main_window.h"
#include "adjust/remote_window.h"
#include "adjust/timing_window.h"
#include "adjust/windows.h"
#include "desktop/unit_texts.h"
#include "desktop/unit_watch.h"
#include "devicelink/forwarding_platform.h"
#include "devicelink/transport/linux_platform.h"
#include "support/build_paths.h"
#include "support/doubles.h"
#include "support/link_session.h"
#include "update/mcu_dialog.h"
#include "update/update_window.h"

namespace {

const QString example = testing_support::source_path("examples/example.z3b");
const QString recognised_text = QStringLiteral("ZOVA-3を認識しました。");
const QString ok_text = QStringLiteral("アップデート　正常終了");
const QString error_text = QStringLiteral("書き込みエラーが発生しました。");
const QString way_back_words = QStringLiteral("同じパッケージをもう一度実行すると、すべてのイメージを書き直します。");

// Under emulation a re-plug takes seconds.
constexpr int replug_ms = 60000;

// An idle window wakes for the timer that ends its wait, and maybe once for
// the display; one that asked twice a second would wake eight times more.
constexpr int idle_ms = 4000;
constexpr long idle_wakeups = 3;

std::string setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The first number on the line of /proc/thread-self/status (or status) that begins with key.
long status_number(const char* file, const std::string& key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with(key)) {
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
        }
    }
    return -1;
}

// Each time this thread slept and was woken, the kernel counted it. A thread
// taken off the processor while it runs is counted apart (preempted): that is
// the guest being busy, as it is while zova3 writes beside the window, not the
// window asking for work, so it is not a wake-up.
struct context_switches {
    long woken;
    long preempted;
};

context_switches switches_so_far()
{
    const char* status = "/proc/thread-self/status";
    return {status_number(status, "voluntary_ctxt_switches:"), status_number(status, "nonvoluntary_ctxt_switches:")};
}

long resident_kib()
{
    return status_number("/proc/self/status", "VmRSS:");
}

int open_descriptors()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d)) {
            n += e->d_name[0] != '.' ? 1 : 0;
        }
        ::closedir(d);
    }
    return n - 1;  // the one opendir holds
}

// The event loop left to itself for ms: only its own timer ends the wait.
void idle_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Wake-ups of the window's thread while it sits idle for ms.
long wakeups_while_idle(int ms)
{
    const context_switches before = switches_so_far();
    idle_for(ms);
    const context_switches after = switches_so_far();
    std::printf("taken off the processor while awake: %ld\n", after.preempted - before.preempted);
    return after.woken - before.woken;
}

// Whether the unit's USB device has a hidraw node.
bool unit_node_present()
{
    const std::string serial = setting("ZOVA_KERNEL_SERIAL");
    bool found = false;
    if (DIR* d = ::opendir("/sys/class/hidraw")) {
        while (const dirent* e = ::readdir(d)) {
            std::ifstream in(std::string("/sys/class/hidraw/") + e->d_name + "/device/../../serial");
            std::string s;
            if (e->d_name[0] != '.' && std::getline(in, s) && s == serial &&
                ::access((std::string("/dev/") + e->d_name).c_str(), R_OK | W_OK) == 0) {
                found = true;
            }
        }
        ::closedir(d);
    }
    return found;
}

// Disables or enables the host's port, as pulling the cable and plugging it back.
void set_port(bool disabled)
{
    const std::string path = setting("ZOVA_KERNEL_PORT") + "/disable";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    const char value = disabled ? '1' : '0';
    EXPECT_EQ(::write(fd, &value, 1), 1) << path;
    ::close(fd);
}

// Frames the unit has received so far, as its trace tells.
long frames_at_unit()
{
    QFile trace(QString::fromStdString(setting("ZOVA_KERNEL_TRACE")));
    if (!trace.open(QIODevice::ReadOnly)) {
        return -1;
    }
    long n = 0;
    for (const QByteArray& line : trace.readAll().split('\n')) {
        n += !line.isEmpty() && !line.contains("serving on") && !line.contains("frames received") ? 1 : 0;
    }
    return n;
}

// Counts the frames the program sends, and pulls the unit when the one
// chosen is about to go.
class counting_platform final : public devicelink::forwarding_platform {
public:
    using forwarding_platform::forwarding_platform;
    bool write(int handle, std::span<const std::uint8_t> report) override
    {
        ++written;
        if (pull_at && written == *pull_at) {
            pull_at.reset();
            set_port(true);
        }
        return inner().write(handle, report);
    }
    long written = 0;
    std::optional<long> pull_at;
};

class on_kernel : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string device = setting("ZOVA3_DEVICE"); !device.empty()) {
            platform.choose(device);
        }
        testing_support::attach_link(counting);
    }
    void TearDown() override
    {
        delete update::form2();
        testing_support::detach_link();
    }
    // Chooses the example package and presses "アップデート"; the write
    // dialog that a complete package opens is closed unpressed.
    void run_package(update::Form1& form)
    {
        doubles.dialogs.answers.push_back(example);
        QTest::mouseClick(form.Command21, Qt::LeftButton);
        delete update::form2();
    }
    // Plugs the pulled unit back and waits for its node.
    static void plug_back()
    {
        set_port(false);
        QTRY_VERIFY_WITH_TIMEOUT(unit_node_present(), replug_ms);
    }

    devicelink::linux_platform platform;
    counting_platform counting{platform};
    testing_support::desktop_doubles doubles;
};

// The start-up check, a timing change and a remote key, each through its
// window; the scenario compares what the unit received with the reference.
TEST_F(on_kernel, vsadjust_checks_changes_a_timing_and_sends_a_key)
{
    adjust::Form1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.Text1->text(), QStringLiteral("ＺＯＶＡ－３  Ｃｏｎｎｅｃｔ"));
    ASSERT_TRUE(form.Command1->isEnabled());

    QTest::mouseClick(form.Command1, Qt::LeftButton);
    adjust::Form6* timing = adjust::form6();
    ASSERT_NE(timing, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(timing));
    const int h2pos = timing->h2pos->value() == 150 ? 151 : 150;
    timing->h2pos_txt->setText(QString::number(h2pos));
    QTest::keyClick(timing->h2pos_txt, Qt::Key_Return);
    EXPECT_EQ(timing->h2pos->value(), h2pos);

    QTest::mouseClick(form.Command2, Qt::LeftButton);
    adjust::Form2* remote = adjust::form2();
    ASSERT_NE(remote, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(remote));
    auto* key = remote->findChild<QPushButton*>(QStringLiteral("Command21"));
    ASSERT_NE(key, nullptr);
    QTest::mouseClick(key, Qt::LeftButton);

    remote->close();
    timing->close();
    delete remote;
    delete timing;
    EXPECT_EQ(doubles.ending.calls, 0);
}

// The example package through the window; the scenario compares the flash.
TEST_F(on_kernel, vsupdate_writes_the_example_package)
{
    update::Form1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.Text1->text(), recognised_text);
    run_package(form);
    EXPECT_EQ(form.Text1->text(), ok_text);
    EXPECT_TRUE(form.Text2->text().startsWith("Check sum=")) << form.Text2->text().toStdString();
}

// Opened before the unit is there: the window waits without waking, tells
// when the node it cannot open comes, and finds the unit once the node's
// access lets it in. The scenario plugs the unit in once the window is ready,
// opens the node once the window has said it may not, and sees the unit's one
// presence query.
TEST_F(on_kernel, a_window_opened_before_the_unit_finds_it)
{
    update::Form1 form;
    std::vector<QString> said;
    QFile said_file(QString::fromStdString(setting("ZOVA_KERNEL_SAID")));
    ASSERT_TRUE(said_file.open(QIODevice::WriteOnly | QIODevice::Append));
    QObject::connect(form.Text2, &QLineEdit::textChanged, &form, [&said, &said_file](const QString& t) {
        said.push_back(t);
        said_file.write(t.toUtf8() + '\n');
        said_file.flush();
    });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.Text1->text(), QStringLiteral("ZOVA-3を認識できません。"));
    EXPECT_TRUE(desktop::waiting_for_unit());
    idle_for(500);  // what showing the window brought is over
    const long woken = wakeups_while_idle(idle_ms);
    std::printf("wake-ups in %d ms idle without a unit: %ld\n", idle_ms, woken);
    EXPECT_LE(woken, idle_wakeups);

    QFile ready(QString::fromStdString(setting("ZOVA_KERNEL_READY")));
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    QTRY_COMPARE_WITH_TIMEOUT(form.Text1->text(), recognised_text, replug_ms);
    EXPECT_FALSE(desktop::waiting_for_unit());
    for (const QString& t : said) {
        std::printf("said: %s\n", qPrintable(t));
    }
    // The node came first, closed to this account: the window said so.
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const QString& t) {
        return t.contains(QStringLiteral("へのアクセスが拒否されました。"));
    }));
    EXPECT_TRUE(form.Command21->isEnabled());
}

// A pull in the middle of the package: the window says the unit was lost
// and what to do; with the unit back, the same package completes.
TEST_F(on_kernel, a_pull_mid_update_is_told_and_the_package_runs_again)
{
    update::Form1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.Text1->text(), recognised_text);
    counting.pull_at = counting.written + 3000;
    run_package(form);
    EXPECT_EQ(form.Text1->text(), error_text);
    EXPECT_TRUE(form.Text2->text().contains(desktop::lost_unit_text())) << form.Text2->text().toStdString();
    EXPECT_TRUE(form.Text2->text().endsWith(way_back_words)) << form.Text2->text().toStdString();
    EXPECT_TRUE(form.Command21->isEnabled());

    plug_back();
    run_package(form);
    EXPECT_EQ(form.Text1->text(), ok_text);
    EXPECT_TRUE(form.Text2->text().startsWith("Check sum=")) << form.Text2->text().toStdString();
}

// Opened while zova3 holds the unit: the window says who, sleeps without
// asking again, and is ready once zova3 lets go. The scenario starts zova3.
TEST_F(on_kernel, a_window_opened_while_zova3_holds_the_unit_is_ready_once_it_lets_go)
{
    update::Form1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.Text1->text(), QStringLiteral("ZOVA-3を認識できません。"));
    EXPECT_TRUE(form.Text2->text().startsWith(QStringLiteral("ZOVA-3はzova3（プロセス ")))
        << form.Text2->text().toStdString();
    EXPECT_FALSE(form.Command21->isEnabled());
    idle_for(500);  // what showing the window brought is over
    const long woken = wakeups_while_idle(idle_ms);
    std::printf("wake-ups in %d ms while zova3 held the unit: %ld\n", idle_ms, woken);
    EXPECT_LE(woken, idle_wakeups);
    EXPECT_EQ(form.Text1->text(), QStringLiteral("ZOVA-3を認識できません。"));

    QFile ready(QString::fromStdString(setting("ZOVA_KERNEL_READY")));
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    QTRY_COMPARE_WITH_TIMEOUT(form.Text1->text(), recognised_text, replug_ms);
    EXPECT_TRUE(form.Command21->isEnabled());
    EXPECT_FALSE(desktop::waiting_for_unit());
}

// Many updates in one long-lived window, a third of them cut at a random
// frame. Each either verifies or tells the cut and the way back, which then
// verifies; no frame reaches the unit between them, and nothing the program
// holds grows from run to run.
TEST_F(on_kernel, soak)
{
    const int runs = setting("ZOVA_KERNEL_RUNS").empty() ? 30 : std::atoi(setting("ZOVA_KERNEL_RUNS").c_str());
    const unsigned seed =
        setting("ZOVA_KERNEL_SEED").empty() ? std::random_device{}() : std::stoul(setting("ZOVA_KERNEL_SEED"));
    std::printf("soak: %d updates, seed %u (ZOVA_KERNEL_SEED repeats it)\n", runs, seed);
    std::mt19937 random(seed);
    // The first update is never cut: it counts the frames a cut is chosen among.
    std::vector<int> order;
    for (int i = 1; i < runs; ++i) {
        order.push_back(i);
    }
    std::shuffle(order.begin(), order.end(), random);
    const std::set<int> cut(order.begin(), order.begin() + std::min<std::ptrdiff_t>(runs / 3, std::ssize(order)));

    update::Form1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.Text1->text(), recognised_text);

    long frames_per_update = 0;
    int fds_at_start = 0;
    long rss_at_start = 0;
    int verified = 0;
    int cuts_told = 0;
    // Between operations the unit receives nothing the window did not send
    // (once the unit is back, its check asks whether it answers).
    long unit_mark = 0;
    long sent_mark = 0;
    long outside = 0;
    long checks = 0;
    const auto mark = [&] {
        unit_mark = frames_at_unit();
        sent_mark = counting.written;
    };
    const auto between = [&] {
        idle_for(300);
        outside += (frames_at_unit() - unit_mark) - (counting.written - sent_mark);
        checks += counting.written - sent_mark;
        mark();
    };
    // One complete update: every frame sent reached the unit.
    const auto complete_update = [&](const char* what, int run) {
        between();
        run_package(form);
        EXPECT_EQ(form.Text1->text(), ok_text) << what << " " << run;
        EXPECT_TRUE(form.Text2->text().startsWith("Check sum=")) << what << " " << run;
        verified += form.Text1->text() == ok_text ? 1 : 0;
        EXPECT_EQ(frames_at_unit() - unit_mark, counting.written - sent_mark) << what << " " << run;
        const long sent = counting.written - sent_mark;
        mark();
        return sent;
    };
    mark();
    for (int run = 0; run < runs; ++run) {
        if (!cut.contains(run)) {
            frames_per_update = complete_update("update", run);
        } else {
            between();
            std::uniform_int_distribution<long> frame(1, frames_per_update);
            const long at = frame(random);
            counting.pull_at = counting.written + at;
            run_package(form);
            EXPECT_EQ(form.Text1->text(), error_text) << "cut at frame " << at;
            const bool told =
                form.Text2->text().contains(desktop::lost_unit_text()) && form.Text2->text().endsWith(way_back_words);
            EXPECT_TRUE(told) << form.Text2->text().toStdString();
            cuts_told += told ? 1 : 0;
            std::printf("update %d: cut at frame %ld of %ld\n", run + 1, at, frames_per_update);
            plug_back();
            // What the cut left on the way is not counted; from here on all is.
            idle_for(300);
            mark();
            complete_update("again after the cut", run);
        }
        if (run == 0) {
            fds_at_start = open_descriptors();
            rss_at_start = resident_kib();
        }
        std::printf("update %d: %s\n", run + 1, qPrintable(form.Text1->text()));
        std::fflush(stdout);
    }
    between();
    const int fds_at_end = open_descriptors();
    const long rss_at_end = resident_kib();
    std::printf(
        "soak: %d updates, %zu cut and told %d times, %d verified (the cut ones when run again), "
        "%ld frames each\n",
        runs, cut.size(), cuts_told, verified, frames_per_update);
    std::printf("soak: frames outside an operation: %ld (frames of the window's own checks: %ld)\n", outside, checks);
    std::printf("soak: open descriptors after the first update %d, at the end %d\n", fds_at_start, fds_at_end);
    std::printf("soak: resident memory after the first update %ld KiB, at the end %ld KiB\n", rss_at_start, rss_at_end);
    EXPECT_EQ(cuts_told, static_cast<int>(cut.size()));
    // Each update verified, a cut one when run again.
    EXPECT_EQ(verified, runs);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(fds_at_end, fds_at_start);
    // The allocator keeps some of what the first cut and its texts took; an
    // update that kept its package's bytes (140 KB) would pass this in thirty.
    EXPECT_LE(rss_at_end - rss_at_start, 4096);
}

}  // namespace
