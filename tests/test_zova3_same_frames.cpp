// zova3 promises the windows' frames, not just the windows' results: each
// operation runs once through vsadjust's windows in-process and once through
// the zova3 program, each time against a fresh zova3-sim over its socket, and
// the unit must receive the same frames, byte for byte.
//
// Nothing is left out of the comparison. The main window's start-up check is
// the same presence query zova3 sends before any command, and the capture
// window's picture-info query when it opens is the check zova3's capture
// makes before its read-out; if either side stopped sending one of them, that
// is a difference worth failing on.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "adjust/capture_window.h"
#include "adjust/main_window.h"
#include "adjust/remote_window.h"
#include "adjust/timing_window.h"
#include "adjust/windows.h"
#include "devicelink/link.h"
#include "devicelink/transport/linux_platform.h"
#include "remote/keys.h"
#include "support/doubles.h"
#include "support/link_session.h"
#include "support/zova3_bench.h"
#include "timing/timing.h"

namespace {

using testing_support::read_all;
using testing_support::shown;
using testing_support::traced_frame;
using testing_support::write_all;
using testing_support::zova3_bench;
using testing_support::zova3_outcome;

// The windows find the unit where zova3 does: in the bench's runtime folder.
class runtime_folder {
public:
    explicit runtime_folder(const zova3_bench& bench)
        : had_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")), old_(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(QFileInfo(bench.unit_folder()).path()));
    }
    ~runtime_folder()
    {
        if (had_) {
            qputenv("XDG_RUNTIME_DIR", old_);
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
    }
    runtime_folder(const runtime_folder&) = delete;
    runtime_folder& operator=(const runtime_folder&) = delete;

private:
    bool had_;
    QByteArray old_;
};

QString frame_text(const traced_frame& f)
{
    QString s = f.name;
    for (const std::uint8_t b : f.bytes) {
        s += QString(" %1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return s;
}

// Where two traces first part, for a message that points at the frame
// instead of printing thousands of them; empty when they are the same.
std::string first_difference(const std::vector<traced_frame>& window, const std::vector<traced_frame>& cli)
{
    const std::size_t common = std::min(window.size(), cli.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (window[i].name != cli[i].name || window[i].bytes != cli[i].bytes) {
            return QString("frame %1: window %2, zova3 %3")
                .arg(i)
                .arg(frame_text(window[i]), frame_text(cli[i]))
                .toStdString();
        }
    }
    if (window.size() != cli.size()) {
        const bool window_longer = window.size() > cli.size();
        const traced_frame& extra = window_longer ? window[common] : cli[common];
        return QString("window %1 frames, zova3 %2; first extra (%3): %4")
            .arg(window.size())
            .arg(cli.size())
            .arg(window_longer ? "window" : "zova3", frame_text(extra))
            .toStdString();
    }
    return {};
}

bool contains_frame(const std::vector<traced_frame>& frames, const QString& name)
{
    return std::any_of(frames.begin(), frames.end(), [&](const traced_frame& f) { return f.name == name; });
}

// Any window an operation left open, closed as the user would close it.
void close_windows()
{
    if (adjust::Form6* f = adjust::form6()) {
        f->close();
        delete f;
    }
    if (adjust::Form2* f = adjust::form2()) {
        f->close();
        delete f;
    }
    if (adjust::Form5* f = adjust::form5()) {
        f->close();
        delete f;
    }
}

class zova3_same_frames : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString file(const QString& name) const { return folder.filePath(name); }

    // vsadjust as it starts: its main window checks for the unit, then the
    // operation drives the windows; the link is closed before the unit stops.
    std::vector<traced_frame> through_windows(zova3_bench& bench, const QStringList& sim_options,
                                              const std::function<void()>& operation)
    {
        if (!bench.start_sim(sim_options)) {
            ADD_FAILURE() << "zova3-sim did not start";
            return {};
        }
        {
            const runtime_folder runtime(bench);
            // A fresh program: nothing kept from an earlier case's unit.
            timing::timing_table.fill(0);
            timing::timing_base = {0, 0};
            devicelink::linux_platform platform;
            testing_support::attach_link(platform);
            {
                adjust::Form1 main;
                main.show();
                EXPECT_EQ(adjust::connected, 1) << main.Text1->text().toStdString();
                if (adjust::connected == 1) {
                    operation();
                }
                close_windows();
            }
            testing_support::detach_link();
        }
        return bench.stop_sim();
    }

    std::vector<traced_frame> through_zova3(zova3_bench& bench, const QStringList& sim_options,
                                            const QStringList& arguments)
    {
        if (!bench.start_sim(sim_options)) {
            ADD_FAILURE() << "zova3-sim did not start";
            return {};
        }
        const zova3_outcome o = bench.run(arguments);
        EXPECT_EQ(o.exit_code, 0) << shown(o);
        return bench.stop_sim();
    }

    // Opens the timing window from the main window's button, works in it, closes it.
    static void in_timing_window(const std::function<void(adjust::Form6&)>& work)
    {
        QTest::mouseClick(adjust::main_window()->Command1, Qt::LeftButton);
        adjust::Form6* form = adjust::form6();
        ASSERT_NE(form, nullptr);
        work(*form);
        form->close();
        delete form;
    }

    QTemporaryDir folder;
    testing_support::desktop_doubles doubles{folder.path()};
};

TEST_F(zova3_same_frames, every_operation_sends_what_the_windows_send)
{
    // A whole timing data file: 257 bytes as the window saves them, every
    // 12-bit value within 4095 so that both sides accept it.
    QByteArray timing(static_cast<qsizetype>(timing::timing_table_size), '\0');
    for (qsizetype i = 0; i < timing.size(); ++i) {
        timing[i] = static_cast<char>((i * 53 + 7) & 0xFF);
    }
    for (const timing::timing_parameter& p : timing::timing_parameters) {
        if (p.bits == 12) {
            timing[p.low_entry + 2] = static_cast<char>(timing[p.low_entry + 2] & 0x0F);
        }
    }
    ASSERT_TRUE(write_all(file("zova3_syc1.bin"), timing));

    // A command file of one block, a sector and a piece of one more, of odd length.
    QByteArray command(4096 * 9 + 5, '\0');
    for (qsizetype i = 0; i < command.size(); ++i) {
        command[i] = static_cast<char>((i * 13 + (i >> 8) * 7) & 0xFF);
    }
    ASSERT_TRUE(write_all(file("cmd.bin"), command));

    // One value of each width, both away from zova3-sim's defaults.
    const std::vector<std::pair<QString, int>> settings{{"h2pos", 1000}, {"hsw", 200}};
    QStringList set_arguments{"timing", "set"};
    for (const auto& [name, value] : settings) {
        set_arguments << QString("%1=%2").arg(name).arg(value);
    }
    // Keys from the three groups of the panel and the window's own keys.
    const QStringList keys{"up", "guide", "status", "down_right", "volume_up", "d3"};

    const auto set_in_window = [&] {
        in_timing_window([&](adjust::Form6& form) {
            for (const auto& [name, value] : settings) {
                const std::optional<std::size_t> index = timing::timing_parameter_index(name.toStdString());
                ASSERT_TRUE(index) << name.toStdString();
                form.bars[*index]->setValue(value);
            }
        });
    };
    const auto load_in_window = [&] {
        in_timing_window([&](adjust::Form6& form) {
            doubles.dialogs.answers.push_back(file("zova3_syc1.bin"));
            QTest::mouseClick(form.Command2, Qt::LeftButton);
        });
    };
    const auto keys_in_window = [&] {
        QTest::mouseClick(adjust::main_window()->Command2, Qt::LeftButton);
        adjust::Form2* panel = adjust::form2();
        ASSERT_NE(panel, nullptr);
        for (const QString& key : keys) {
            const std::optional<remote::remote_key> k = remote::remote_key_named(key.toStdString());
            ASSERT_TRUE(k) << key.toStdString();
            const auto button = std::find_if(adjust::remote_buttons.begin(), adjust::remote_buttons.end(),
                                             [&](const adjust::remote_button& b) { return b.code == k->code; });
            ASSERT_NE(button, adjust::remote_buttons.end()) << key.toStdString();
            QTest::mouseClick(panel->buttons[static_cast<std::size_t>(button - adjust::remote_buttons.begin())],
                              Qt::LeftButton);
        }
    };
    const auto capture_in_window = [&] {
        QTest::mouseClick(adjust::main_window()->Command3, Qt::LeftButton);
        adjust::Form5* form = adjust::form5();
        ASSERT_NE(form, nullptr);
        QTest::mouseClick(form->Command2, Qt::LeftButton);
        doubles.dialogs.answers.push_back(file("window.bmp"));
        QTest::mouseClick(form->Command4, Qt::LeftButton);
    };
    const auto load_command_file_in_window = [&] {
        doubles.dialogs.answers.push_back(file("cmd.bin"));
        QTest::mouseClick(adjust::main_window()->Command10, Qt::LeftButton);
    };

    struct operation {
        const char* name;
        QStringList sim_options;
        std::function<void()> in_windows;
        QStringList zova3_arguments;
        QString needed_frame;  // the operation reached the unit: two failures alike are no pass
        QString window_file;   // written by both sides and compared, when set
        QString zova3_file;
    };
    const QStringList small_picture{"--picture-size",
                                    "123x95"};  // 132 x 105 pixels: quick, yet above the least a read-out takes
    const operation operations[] = {
        {"timing show",
         {},
         [&] { in_timing_window([](adjust::Form6&) {}); },
         {"timing", "show"},
         "timing_read",
         {},
         {}},
        {"timing show, base 0x01D0",
         {"--timing-base", "0x01D0"},
         [&] { in_timing_window([](adjust::Form6&) {}); },
         {"timing", "show"},
         "timing_read",
         {},
         {}},
        {"timing set", {}, set_in_window, set_arguments, "timing_apply", {}, {}},
        {"timing load", {}, load_in_window, {"timing", "load", file("zova3_syc1.bin")}, "timing_write", {}, {}},
        {"timing load, base 0x01D0",
         {"--timing-base", "0x01D0"},
         load_in_window,
         {"timing", "load", file("zova3_syc1.bin")},
         "timing_write",
         {},
         {}},
        {"keys", {}, keys_in_window, QStringList{"key"} + keys, "remote_key", {}, {}},
        {"capture",
         small_picture,
         capture_in_window,
         {"capture", "-o", file("zova3.bmp")},
         "line_read",
         file("window.bmp"),
         file("zova3.bmp")},
        {"command file load", {}, load_command_file_in_window, {"load", file("cmd.bin")}, "checksum_request", {}, {}},
    };

    for (const operation& op : operations) {
        SCOPED_TRACE(op.name);
        zova3_bench bench;
        const std::vector<traced_frame> window = through_windows(bench, op.sim_options, op.in_windows);
        const std::vector<traced_frame> cli = through_zova3(bench, op.sim_options, op.zova3_arguments);
        EXPECT_TRUE(contains_frame(window, op.needed_frame)) << op.needed_frame.toStdString();
        EXPECT_TRUE(contains_frame(cli, op.needed_frame)) << op.needed_frame.toStdString();
        EXPECT_EQ(first_difference(window, cli), "");
        if (!op.window_file.isEmpty()) {
            const QByteArray written = read_all(op.window_file);
            EXPECT_GT(written.size(), 54) << op.window_file.toStdString();
            EXPECT_TRUE(written.startsWith("BM"));
            EXPECT_TRUE(written == read_all(op.zova3_file)) << op.zova3_file.toStdString();
        }
    }
}

}  // namespace
