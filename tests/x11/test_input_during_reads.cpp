// Clicks from outside, through an X server, while the unit is slow to answer:
// input that comes while a read waits is held, and handled at the next point
// where the operation lets all events in, not at its end.
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "adjust/capture_window.h"
#include "adjust/main_window.h"
#include "adjust/remote_window.h"
#include "adjust/timing_window.h"
#include "adjust/windows.h"
#include "desktop/link_pump.h"
#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/tick_clock.h"
#include "support/doubles.h"
#include "support/slow_platform.h"
#include "support/virtual_unit.h"
#include "timing/timing.h"

namespace {

using namespace std::chrono_literals;

constexpr auto reply_delay = 150ms;

bool without_x_server()
{
    return qEnvironmentVariableIsSet("ZOVA_NO_XVFB");
}

// The command frames the unit got, data frames left out.
std::vector<sim::frame> frames_of(const sim::unit& unit)
{
    return sim::command_frames(unit);
}

std::optional<std::size_t> first_with_code(const std::vector<sim::frame>& frames, int code)
{
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i][0] == code) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> last_with_code(const std::vector<sim::frame>& frames, int code)
{
    for (std::size_t i = frames.size(); i-- > 0;) {
        if (frames[i][0] == code) {
            return i;
        }
    }
    return std::nullopt;
}

// A click through the X server, as a user's: started without Qt, which would
// wake its own event loop and so hide input that nothing else wakes for.
void click_from_outside(QWidget& target)
{
    const QPoint at = target.mapToGlobal(target.rect().center());
    const std::string command =
        "xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

class input_during_reads : public testing_support::virtual_unit_test {
protected:
    void SetUp() override
    {
        if (without_x_server()) {
            GTEST_SKIP() << "Xvfb or xdotool is not installed: no clicks from outside";
        }
        virtual_unit_test::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(folder.isValid());
        timing::timing_table.fill(0);
        timing::timing_base = {0, 0};
        devicelink::set_platform(&slow);
        desktop::repaint_during_reads();
        // The program's own tick: the waits where held input may go out are
        // as long as they are in use.
        devicelink::set_tick_interval_for_tests(devicelink::default_tick_interval_ms);
    }
    void TearDown() override
    {
        for (QWidget* w : std::initializer_list<QWidget*>{adjust::form6(), adjust::form2(), adjust::form5()}) {
            if (w != nullptr) {
                w->close();
                delete w;
            }
        }
        if (!without_x_server()) {
            devicelink::set_tick_interval_for_tests(1);
            virtual_unit_test::TearDown();
        }
    }

    // Opens the main window and the remote, apart from each other and from
    // where the timing window appears, so that a click lands where it is aimed.
    void open_main_and_remote()
    {
        main.move(0, 620);
        main.show();
        adjust::show_form2();
        ASSERT_NE(adjust::form2(), nullptr);
        adjust::form2()->move(700, 0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(adjust::form2()));
    }

    // While `operation` runs, the first time a read waits for its reply after
    // `armed` says so, clicks the remote's key from outside. Returns how many
    // frames the unit had got by then: the last of them is awaiting its reply.
    std::size_t click_key_during_a_read(const std::function<bool()>& armed, const std::function<void()>& operation)
    {
        QPushButton* key = adjust::form2()->buttons[key_index];
        std::size_t frames_then = 0;
        bool clicked = false;
        QTimer watcher;
        watcher.setInterval(2);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (clicked || !devicelink::reply_pending() || !armed()) {
                return;
            }
            clicked = true;
            frames_then = frames_of(unit).size();
            click_from_outside(*key);
        });
        watcher.start();
        operation();
        watcher.stop();
        // Whatever was still held goes out now at the latest.
        QTest::qWait(400);
        EXPECT_TRUE(clicked) << "no read waited long enough for a click";
        return frames_then;
    }

    // The key's frame: right after the frame whose reply was awaited at the click.
    void expect_key_right_after(std::size_t frames_then, int last_code)
    {
        const std::vector<sim::frame> frames = frames_of(unit);
        const auto key_frame = first_with_code(frames, devicelink::code_remote_key);
        ASSERT_TRUE(key_frame.has_value()) << "the key never went out";
        EXPECT_EQ(*key_frame, frames_then) << "the key went out at frame " << *key_frame + 1 << " of " << frames.size()
                                           << ", the click came while frame " << frames_then << " waited for its reply";
        const auto last = last_with_code(frames, last_code);
        ASSERT_TRUE(last.has_value());
        EXPECT_LT(*key_frame, *last) << "the key was held until the operation's end";
    }

    static constexpr std::size_t key_index = 5;
    QTemporaryDir folder;
    testing_support::desktop_doubles doubles{folder.path()};
    testing_support::slow_platform slow{platform, reply_delay};
    adjust::Form1 main;
};

TEST_F(input_during_reads, a_click_in_the_timing_windows_opening_goes_out_at_its_next_wait)
{
    open_main_and_remote();
    unit.log.clear();
    const std::size_t frames_then =
        click_key_during_a_read([this] { return frames_of(unit).size() >= 3; }, [] { adjust::show_form6(); });
    // The opening's last frame is its tenth read.
    expect_key_right_after(frames_then, devicelink::code_timing_read);
}

TEST_F(input_during_reads, a_click_in_a_timing_data_load_goes_out_at_its_next_wait)
{
    open_main_and_remote();
    adjust::show_form6();
    adjust::Form6* timing = adjust::form6();
    ASSERT_NE(timing, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(timing));
    QFile file(folder.filePath(QStringLiteral("t.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(256, '\x05'));
    file.close();
    doubles.dialogs.answers.push_back(file.fileName());
    unit.log.clear();

    const std::size_t frames_then = click_key_during_a_read(
        [this] { return frames_of(unit).size() >= 3; },
        [this, timing] {
            // Clicked as a user does, so that the load runs inside the
            // handling of that click.
            click_from_outside(*timing->Command2);
            EXPECT_TRUE(QTest::qWaitFor(
                [this] { return last_with_code(frames_of(unit), devicelink::code_timing_apply).has_value(); }, 20000));
        });
    expect_key_right_after(frames_then, devicelink::code_timing_apply);
}

// A line's reports come within the capture's own short wait, so its reads
// hand out no events at all: a click waits for the pump after the line.
TEST_F(input_during_reads, a_stop_clicked_while_a_picture_line_is_read_ends_the_capture_after_that_line)
{
    // The smallest picture taken: 68 pixels by 101 lines of 6 reports each.
    unit.picture.h = 58;
    unit.picture.v = 91;
    constexpr std::size_t reports_per_line = 6;
    open_main_and_remote();
    adjust::show_form5();
    adjust::Form5* capture = adjust::form5();
    ASSERT_NE(capture, nullptr);
    capture->move(0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(capture));
    ASSERT_TRUE(capture->Command2->isEnabled());
    unit.log.clear();
    slow.set_delay(20ms);

    const auto lines = [this] {
        const std::vector<sim::frame> frames = frames_of(unit);
        return static_cast<std::size_t>(std::count_if(
            frames.begin(), frames.end(), [](const sim::frame& f) { return f[0] == devicelink::code_line_read; }));
    };
    std::size_t reports_then = 0;
    bool clicked = false;
    QTimer watcher;
    watcher.setInterval(2);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (clicked || lines() == 0 || slow.delivered < 10) {
            return;
        }
        clicked = true;
        reports_then = slow.delivered;
        click_from_outside(*capture->Command3);
    });
    watcher.start();
    click_from_outside(*capture->Command2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked && capture->Command2->isEnabled(); }, 30000));
    watcher.stop();
    ASSERT_TRUE(clicked) << lines() << " lines, " << frames_of(unit).size()
                         << " frames; text: " << capture->Text1->toPlainText().toStdString();
    // The line being read at the click was the last: at most the rest of it,
    // and the freeze given back, came after.
    EXPECT_LE(slow.delivered - reports_then, reports_per_line + 1)
        << "the stop was taken " << slow.delivered - reports_then << " reports after the click";
}

}  // namespace
