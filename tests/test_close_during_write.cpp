// Closing a window while a flash write streams must not end the program: the
// write goes on to its end and verifies.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <numeric>

#include "adjust/busy.h"
#include "adjust/main_window.h"
#include "adjust/remote_window.h"
#include "adjust/windows.h"
#include "flash_fixture.h"
#include "sim/flash.h"
#include "support/doubles.h"
#include "update/mcu_dialog.h"
#include "update/update_window.h"

namespace {

using flash_testing::pattern;

// The text Text2 is expected to show right after a refused close in the first test.
const QString power_warning = QStringLiteral("ZOVA-3の電源を切らないでください。");

// The title-bar close box: the window system asks the window to close.
bool close_box(QWidget& window)
{
    // QWindow::close returns whether the window actually closed, so false means the program
    // refused the close. windowHandle() is null until the widget has a native window, which is why
    // every caller shows its window first.
    return window.windowHandle()->close();
}

// Runs actions from the event loop once the unit has received given numbers of
// data frames (or of a command), the way a user's click arrives while the
// write streams.
class midway {
public:
    // Replaces the unit's trace callback. On each call it takes the newest entry of unit_.log as
    // the frame just handled, counts it if it is a data frame, and advances every step that counts
    // that kind of frame.
    explicit midway(sim::unit& u) : unit_(u)
    {
        unit_.trace = [this](const std::string&) {
            const sim::logged_frame& f = unit_.log.back();
            if (f.data) {
                ++data_frames_;
            }
            for (step& s : steps_) {
                // Short-circuiting means seen grows only for frames the step counts, and posted
                // keeps a step from firing twice. Example: at_command(0x04, 2, ...) counts the
                // first sector erase as 1 and does nothing, then posts on the second.
                if (s.posted || !s.counts(f) || ++s.seen != s.at) {
                    continue;
                }
                s.posted = true;
                // The action is queued rather than run inside trace, so it runs when the code
                // under test next lets the event loop run during the write, as a real click would.
                // Posting to context_ ties the call to this object, since Qt drops events for a
                // destroyed receiver.
                QMetaObject::invokeMethod(
                    &context_,
                    [this, &s] {
                        // Records the data frame count when the action runs, which can be later
                        // than the frame that posted it; the tests therefore check it with
                        // greater-or-equal.
                        s.ran_at = data_frames_;
                        s.action();
                    },
                    Qt::QueuedConnection);
            }
        };
    }
    // Clears the callback so the unit never calls into a destroyed midway; tests that build one
    // hook after another depend on this.
    ~midway() { unit_.trace = nullptr; }
    // Counting is 1-based: seen is incremented before the compare, so at(100, ...) posts on the
    // hundredth data frame.
    void at(std::uint32_t data_frame, std::function<void()> action)
    {
        steps_.push_back({data_frame, [](const sim::logged_frame& f) { return f.data; }, std::move(action)});
    }
    // At the n-th command frame with this code (1 = the first).
    void at_command(std::uint8_t code, std::uint32_t n, std::function<void()> action)
    {
        // Command frames are the non-data frames, and byte 0 holds the command code.
        steps_.push_back(
            {n, [code](const sim::logged_frame& f) { return !f.data && f.bytes[0] == code; }, std::move(action)});
    }
    // The data frame count when each action ran (0: it never ran).
    std::vector<std::uint32_t> ran_at() const
    {
        std::vector<std::uint32_t> out;
        for (const step& s : steps_) {
            out.push_back(s.ran_at);
        }
        return out;
    }

private:
    // One pending action: at is the count to reach, counts picks which frames advance seen, posted
    // is set once the action is queued, and ran_at is filled when it runs.
    struct step {
        std::uint32_t at;
        std::function<bool(const sim::logged_frame&)> counts;
        std::function<void()> action;
        std::uint32_t seen = 0;
        bool posted = false;
        std::uint32_t ran_at = 0;
    };
    sim::unit& unit_;
    QObject context_;
    std::uint32_t data_frames_ = 0;
    // A list keeps each step at a fixed address, which the queued lambdas capture by reference.
    std::list<step> steps_;
};

class close_during_write : public flash_testing::flash_test {
protected:
    void TearDown() override
    {
        // The dialogs behind update::form2() and adjust::form2() are made by the code under test
        // and outlive the test's own forms, so they are deleted before the base teardown; deleting
        // a null pointer does nothing.
        delete update::form2();
        delete adjust::form2();
        flash_test::TearDown();
    }
    QByteArray hex_image(std::span<const std::uint8_t> image, int end)
    {
        // Builds HEX text for bytes 0 to end of image in 16-byte records, led by an extended
        // address record and closed by the end record.
        return flash_testing::extended_address() + flash_testing::data_records(image, 0, end, 16) +
               flash_testing::end_record;
    }
    // Tests compare a hook's ran_at with this to show the action came while data frames were still
    // to follow.
    std::uint32_t data_frame_count() const { return static_cast<std::uint32_t>(data_frames().size()); }
    // Zero-fills to n bytes, giving the flash expected after a shorter HEX image: 0x7D80 bytes
    // padded to 32760.
    static std::vector<std::uint8_t> padded(std::vector<std::uint8_t> v, std::size_t n)
    {
        v.resize(n, 0);
        return v;
    }
    void run_update(update::Form1& form, const QString& package)
    {
        doubles.dialogs.answers.push_back(package);
        // The package path is queued as the file dialog's answer before the click. mouseClick
        // returns only when the click handler does, so the whole update, and any hook action run
        // from its event pumping, is over when run_update returns.
        QTest::mouseClick(form.Command21, Qt::LeftButton);
    }
    // Shared by every case in a test; ending.calls counts requests to end the program, which is
    // why the loop resets it.
    testing_support::desktop_doubles doubles;
};

TEST_F(close_during_write, vsupdate_close_box_is_refused_while_a_package_writes)
{
    const auto first = pattern(4096, 1);
    const auto second = pattern(8000, 2);
    const auto prog = pattern(0x7D80, 3);
    write_file("first.bin", first);
    write_file("second.bin", second);
    write_file("prog.hex", hex_image(prog, 0x7D80));
    struct close_case {
        const char* name;
        QByteArray package;
        std::uint32_t close_at;  // data frames received when the close box is pressed
        std::uint32_t address;   // of the region being written then
        std::vector<std::uint8_t> region;
    };
    // The close comes during the second entry, when Text2 holds the first one's result.
    const std::vector<close_case> cases{
        {"binary image", "download,first.bin,&H100000\r\ndownload,second.bin,&H200000\r\n", 512 + 300, 0x200000,
         second},
        {"HEX image, pumped every 16 frames", "download,first.bin,&H100000\r\ndownload_hex,prog.hex,0\r\n", 512 + 2000,
         0xF8000, padded(prog, 32760)},
    };
    // first.bin is 4096 bytes, 512 data frames of 8 bytes, so 512 + 300 lands on the 300th frame
    // of second.bin and 512 + 2000 on the 2000th frame of the HEX image.
    for (const close_case& c : cases) {
        SCOPED_TRACE(c.name);
        update::Form1 form;
        form.show();
        unit.log.clear();
        midway hook(unit);
        // Starts true so a close that never ran cannot satisfy EXPECT_FALSE.
        bool closed = true;
        QString text2_before;
        QString text2_after;
        hook.at(c.close_at, [&] {
            text2_before = form.Text2->text();
            // Text2 is read on both sides of the close to show the refusal swaps the first entry's
            // checksum line for the power warning.
            closed = close_box(form);
            text2_after = form.Text2->text();
        });
        run_update(form, write_file("update.z3b", c.package));

        // The action ran once, no earlier than the chosen frame and before the last data frame, so
        // the close fell inside the stream.
        ASSERT_EQ(hook.ran_at().size(), 1u);
        EXPECT_GE(hook.ran_at()[0], c.close_at);
        EXPECT_LT(hook.ran_at()[0], data_frame_count()) << "the close came after the last data frame";
        EXPECT_FALSE(closed);
        EXPECT_TRUE(text2_before.startsWith("Check sum=")) << qPrintable(text2_before);
        EXPECT_EQ(text2_after, power_warning);
        EXPECT_EQ(doubles.ending.calls, 0);
        EXPECT_TRUE(form.isVisible());

        EXPECT_EQ(form.Text1->text(), QStringLiteral("アップデート　正常終了"));
        // The write carried on after the refused close: Text2 ends with the verified line again
        // and both regions hold their images.
        EXPECT_TRUE(form.Text2->text().startsWith("Check sum=")) << qPrintable(form.Text2->text());
        EXPECT_TRUE(form.Text2->text().contains("  Write OK  rom="));
        EXPECT_EQ(sim::flash_bytes(unit, 0x100000, 4096), first);
        EXPECT_EQ(sim::flash_bytes(unit, c.address, static_cast<std::uint32_t>(c.region.size())), c.region);

        // Once the update has ended, the close box ends the program again.
        EXPECT_TRUE(close_box(form));
        EXPECT_EQ(doubles.ending.calls, 1);
        doubles.ending.calls = 0;
    }
}

TEST_F(close_during_write, microcontroller_dialog_cannot_end_the_program_while_later_entries_write)
{
    const auto prog = pattern(0x7D80, 3);
    const auto app = pattern(8192, 4);
    write_file("prog.hex", hex_image(prog, 0x7D80));
    write_file("app.bin", app);
    const QString package = write_file("update.z3b",
                                       "download_hex_prog_write,prog.hex,0\r\n"
                                       "download,app.bin,&HE8000\r\n");
    // The padded HEX program takes 4095 data frames of 8 bytes, so hex_frames + 100 falls 100
    // frames into app.bin.
    constexpr std::uint32_t hex_frames = 32760 / 8;
    update::Form1 form;
    form.show();

    // First run: "終了" is pressed while the binary image streams.
    {
        midway hook(unit);
        std::vector<bool> end_enabled;
        hook.at(hex_frames + 100, [&] {
            update::Form2* dialog = update::form2();
            // ASSERT inside a lambda only returns from the lambda; the missing end_enabled values
            // then fail the check below.
            ASSERT_NE(dialog, nullptr);
            end_enabled.push_back(dialog->Command3->isEnabled());
            end_enabled.push_back(dialog->Command1->isEnabled());
            // The button is disabled here, and a disabled QPushButton ignores the click, so the
            // program must not end.
            QTest::mouseClick(dialog->Command3, Qt::LeftButton);
        });
        run_update(form, package);
        EXPECT_EQ(hook.ran_at().size(), 1u);
        EXPECT_LT(hook.ran_at()[0], data_frame_count());
        EXPECT_EQ(end_enabled, (std::vector<bool>{false, false}));
        EXPECT_EQ(doubles.ending.calls, 0);
        EXPECT_EQ(form.Text1->text(), QStringLiteral("アップデート　正常終了"));
        EXPECT_EQ(sim::flash_bytes(unit, 0xE8000, 8192), app);
        EXPECT_EQ(sim::flash_bytes(unit, 0xF8000, 32760), padded(prog, 32760));
        // The dialog survives the run and its buttons are enabled again once the update ends.
        ASSERT_NE(update::form2(), nullptr);
        EXPECT_TRUE(update::form2()->Command3->isEnabled());
        EXPECT_TRUE(update::form2()->Command1->isEnabled());
    }

    // Second run: the dialog's close box only closes the dialog.
    {
        unit.flash.memory.clear();  // all erased again
        unit.log.clear();
        midway hook(unit);
        bool dialog_closed = false;
        // Closing the dialog's own window is allowed and returns true, but must neither end the
        // program nor stop the write.
        hook.at(hex_frames + 100, [&] { dialog_closed = close_box(*update::form2()); });
        run_update(form, package);
        EXPECT_LT(hook.ran_at()[0], data_frame_count());
        EXPECT_TRUE(dialog_closed);
        EXPECT_EQ(doubles.ending.calls, 0);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.Text1->text(), QStringLiteral("アップデート　正常終了"));
        EXPECT_EQ(sim::flash_bytes(unit, 0xE8000, 8192), app);
        EXPECT_EQ(sim::flash_bytes(unit, 0xF8000, 32760), padded(prog, 32760));
    }

    // The second run may have closed the dialog, so the end is requested through the dialog's
    // Command3 if it still exists, else the form's Command1; either must end the program exactly
    // once.
    QTest::mouseClick(update::form2() != nullptr ? update::form2()->Command3 : form.Command1, Qt::LeftButton);
    EXPECT_EQ(doubles.ending.calls, 1);
}

TEST_F(close_during_write, vsadjust_main_window_and_power_key_are_refused_while_a_command_file_loads)
{
    const auto content = pattern(4000, 5);
    const QString path = write_file("cmd.bin", content);
    // Low 16 bits of the byte sum, printed below in uppercase hex without leading zeros.
    const unsigned sum = std::accumulate(content.begin(), content.end(), 0u) & 0xFFFF;
    const QString hex_sum = QString::number(sum, 16).toUpper();

    adjust::Form1 form;
    form.show();
    adjust::show_form2();
    adjust::Form2* remote = adjust::form2();
    ASSERT_NE(remote, nullptr);
    QPushButton* power = remote->findChild<QPushButton*>(QStringLiteral("Command18"));
    ASSERT_NE(power, nullptr);
    unit.log.clear();

    midway hook(unit);
    bool closed = true;
    bool power_enabled = true;
    // 4000 bytes make 500 data frames; the close comes at frame 100 and the power key at 300.
    hook.at(100, [&] { closed = close_box(form); });
    hook.at(300, [&] {
        power_enabled = power->isEnabled();
        QTest::mouseClick(power, Qt::LeftButton);
    });
    doubles.dialogs.answers.push_back(path);
    QTest::mouseClick(form.Command10, Qt::LeftButton);

    const auto ran = hook.ran_at();
    // Exactly {100, 300} shows each queued action ran before another data frame arrived.
    EXPECT_EQ(ran, (std::vector<std::uint32_t>{100, 300}));
    EXPECT_EQ(data_frame_count(), 500u);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(power_enabled);
    EXPECT_EQ(doubles.ending.calls, 0);
    EXPECT_TRUE(form.isVisible());
    // Text1 pads the checksum to four digits but prints the rom and file sums unpadded.
    EXPECT_EQ(form.Text1->text(),
              "Chack sum=" + hex_sum.rightJustified(4, '0') + "  Write OK  rom=" + hex_sum + " file=" + hex_sum);
    EXPECT_EQ(sim::flash_bytes(unit, 0xE8000, 4000), content);

    // After the load both end the program again.
    EXPECT_TRUE(power->isEnabled());
    // After the load each path ends the program once, so the count goes to 1 and then 2.
    QTest::mouseClick(power, Qt::LeftButton);
    EXPECT_EQ(doubles.ending.calls, 1);
    EXPECT_TRUE(close_box(form));
    EXPECT_EQ(doubles.ending.calls, 2);
}

// Not only the data frames: a close during the erase, at the checksum request
// or between status polls is refused as well, in both programs.
TEST_F(close_during_write, a_close_in_the_erase_or_the_checksum_phase_is_refused_too)
{
    const auto content = pattern(40000, 6);  // one block erase and two sectors
    const QString path = write_file("image.bin", content);
    const QString package = write_file("update.z3b", "download,image.bin,&HE8000\r\n");
    // With three polls before ready, each wait yields several status polls, so a third one exists
    // to hook.
    unit.flash.polls_before_ready = 3;
    struct phase_case {
        const char* name;
        std::uint8_t code;
        std::uint32_t nth;
    };
    // Codes from the command table: 0x05 block erase, 0x04 sector erase, 0x06 checksum request; a
    // status poll is an all-zero frame, so its code byte is 0x00.
    const std::vector<phase_case> phases{{"block erase", 0x05, 1},
                                         {"second sector erase", 0x04, 2},
                                         {"checksum request", 0x06, 1},
                                         {"third status poll", 0x00, 3}};
    // Both forms are built on each pass, but only the chosen one is shown and closed.
    for (const bool updater : {true, false}) {
        for (const phase_case& p : phases) {
            SCOPED_TRACE(std::string(updater ? "vsupdate, " : "vsadjust, ") + p.name);
            unit.flash.memory.clear();
            unit.log.clear();
            update::Form1 update_form;
            adjust::Form1 adjust_form;
            QWidget& window = updater ? static_cast<QWidget&>(update_form) : static_cast<QWidget&>(adjust_form);
            window.show();
            midway hook(unit);
            bool closed = true;
            hook.at_command(p.code, p.nth, [&] { closed = close_box(window); });
            if (updater) {
                run_update(update_form, package);
            } else {
                doubles.dialogs.answers.push_back(path);
                QTest::mouseClick(adjust_form.Command10, Qt::LeftButton);
            }

            ASSERT_EQ(hook.ran_at().size(), 1u);
            EXPECT_FALSE(closed);
            EXPECT_EQ(doubles.ending.calls, 0);
            EXPECT_TRUE(window.isVisible());
            // The update program shows its verify line in Text2, the adjust program in Text1.
            const QString verified = updater ? update_form.Text2->text() : adjust_form.Text1->text();
            EXPECT_TRUE(verified.contains("  Write OK  rom=")) << qPrintable(verified);
            EXPECT_EQ(sim::flash_bytes(unit, 0xE8000, 40000), content);
        }
    }
}

}  // namespace
