// The real hidraw backend against mocked device nodes: sysfs as the kernel
// shows it, /dev/hidraw<N> answered by virtual units. Runs under umockdev-wrapper.
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "adjust/capture_window.h"
#include "adjust/main_window.h"
#include "adjust/timing_window.h"
#include "adjust/windows.h"
#include "desktop/link_pump.h"
#include "desktop/unit_texts.h"
#include "devicelink/link.h"
#include "devicelink/transport/linux_platform.h"
#include "sim/flash.h"
#include "sim/picture.h"
#include "sim/timing.h"
#include "support/build_paths.h"
#include "support/doubles.h"
#include "support/flash_images.h"
#include "support/hidraw_testbed.h"
#include "support/link_session.h"
#include "support/survey_rows.h"
#include "timing/timing.h"
#include "update/mcu_dialog.h"
#include "update/update_window.h"

namespace {

using devicelink::interface_status;
using testing_support::hidraw_testbed;

// A foreign keyboard's vendor and product. The link must never open or write to its node.
constexpr std::uint16_t logitech = 0x046D;
constexpr std::uint16_t keyboard_product = 0xC31C;

// Text1 of the adjust window while a unit is linked. The next text is shown when none is, and a
// refused node adds a full-width space and its note.
const QString connect_text = QStringLiteral("ＺＯＶＡ－３  Ｃｏｎｎｅｃｔ");
const QString no_connect_text = QStringLiteral("ＺＯＶＡ－３　No　Ｃｏｎｎｅｃｔ");

// The only report the link writes when it looks for a unit: 65 bytes, report ID 0, then the frame
// whose first byte is 0x02, zero-filled.
std::vector<std::uint8_t> presence_report()
{
    std::vector<std::uint8_t> r(65, 0);
    r[1] = 0x02;
    return r;
}

// Captures what the code under test writes to stderr.
class stderr_capture {
public:
    // Flushing before the redirect keeps earlier buffered output on the real stderr. The saved
    // descriptor lets restore put fd 2 back.
    stderr_capture()
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        file_ = std::tmpfile();
        ::dup2(::fileno(file_), 2);
    }
    // Puts stderr back even if text() was never called.
    ~stderr_capture() { restore(); }
    // Restores first, so the flush sends everything written so far into the file. Then it reads
    // the whole file from the start.
    std::string text()
    {
        restore();
        std::string out;
        std::rewind(file_);
        for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) {
            out += static_cast<char>(c);
        }
        return out;
    }

private:
    // saved_ set to -1 makes a second call do nothing, so text() followed by the destructor
    // restores only once.
    void restore()
    {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
        }
    }
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

class hidraw_nodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No virtual unit of another test may join the listing.
        ::setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
        // Gives the link this fixture's platform object. TearDown takes it away again.
        testing_support::attach_link(platform);
    }
    void TearDown() override
    {
        // Undoes any deny(), so a refused node does not carry over into the next test.
        bed.allow();
        testing_support::detach_link();
    }
    // A unit serving a 300 × 200 picture at node `number`, found, with the
    // capture window open on it.
    adjust::Form5& capture_window_on(sim::unit& u, int number, std::uint16_t product,
                                     const std::vector<std::uint8_t>& descriptor)
    {
        // 320 pixels of 3 bytes make 960 bytes a line, which at 64 payload bytes a report is 15
        // reports.
        u.picture.h = 293;  // 300 × 200: 320 pixels on the wire, 15 reports a line
        u.picture.v = 190;
        bed.add_node(number, 0x17A7, product, descriptor, &u);
        // Marks the adjust side as connected and empties the store, so wrong_pixels sees only this
        // capture.
        adjust::connected = 1;
        capture::pixel_store.clear();
        EXPECT_TRUE(devicelink::find_device());
        adjust::show_form5();
        return *adjust::form5();
    }
    // Pixels of the 300 × 200 store that are not the unit's picture where
    // came(x, y) says the pixel was read, or not black elsewhere.
    static int wrong_pixels(const sim::unit& u, const std::function<bool(int, int)>& came)
    {
        // The store holds each pixel's bytes in the reverse of sim::rgb's order, so got[0] is
        // compared with want[2]. Pixel (106, 20) sits at (20 × 300 + 106) × 3 = 18318.
        int wrong = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                const sim::rgb want = came(x, y) ? sim::picture_pixel(u.picture, x, y) : sim::rgb{0, 0, 0};
                const std::uint8_t* got = &capture::pixel_store[(static_cast<std::size_t>(y) * 300 + x) * 3];
                wrong += (got[0] != want[2] || got[1] != want[1] || got[2] != want[0]) ? 1 : 0;
            }
        }
        return wrong;
    }

    // bed.opened() lists one path for each open, so this counts the opens of one node.
    std::size_t opens_of(int number) const
    {
        const auto all = bed.opened();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), bed.node_path(number)));
    }

    QTemporaryDir runtime;
    hidraw_testbed bed;
    devicelink::linux_platform platform;
    testing_support::desktop_doubles doubles;
};

TEST_F(hidraw_nodes, foreign_nodes_are_never_opened_and_the_first_unit_in_numeric_order_wins)
{
    sim::unit first;
    sim::unit second;
    // Node 0 is foreign, and node 1 has the right vendor but a product the link does not accept.
    bed.add_node(0, logitech, keyboard_product, testing_support::keyboard_descriptor());
    bed.add_node(10, 0x17A7, 0x0001, testing_support::plain_unit_descriptor(), &second);
    // Added last, node 2 still wins, because nodes are taken in numeric order. As strings,
    // "/dev/hidraw10" would come before "/dev/hidraw2".
    bed.add_node(2, 0x04D8, 0x0000, testing_support::plain_unit_descriptor(), &first);
    bed.add_node(1, 0x17A7, 0x0003, testing_support::plain_unit_descriptor());  // not an accepted pair

    adjust::Form1 form;
    EXPECT_EQ(form.Text1->text(), connect_text);
    EXPECT_EQ(devicelink::device_path, "/dev/hidraw2");
    // Twice for the link, once more for the check's lock, which lies on the node.
    EXPECT_EQ(bed.opened(), (std::vector<std::string>{"/dev/hidraw2", "/dev/hidraw2", "/dev/hidraw2"}));
    // Node 2 got only the presence report, the keyboard got nothing, and the unit at node 10 was
    // never asked.
    EXPECT_EQ(bed.written(2), std::vector<std::vector<std::uint8_t>>{presence_report()});
    EXPECT_TRUE(bed.written(0).empty());
    EXPECT_TRUE(second.log.empty());
    ASSERT_EQ(first.log.size(), 1u);
    EXPECT_EQ(first.log[0].bytes, (sim::frame{0x02, 0, 0, 0, 0, 0, 0, 0}));
}

// One descriptor shape, with the input and output lengths the link should read from it. Both
// lengths include the report ID byte.
struct descriptor_case {
    const char* name;
    std::vector<std::uint8_t> descriptor;
    std::uint16_t input, output;
    std::uint8_t report_id;  // what arrives in byte 0 of every input report
};

// Runs the hidraw_nodes fixture once for each descriptor_case.
class hidraw_descriptors : public hidraw_nodes, public ::testing::WithParamInterface<descriptor_case> {};

// Lengths from the node's own descriptor; the report ID the device sends, or a
// 0 put in front when it numbers none; the reply bytes where callers look.
TEST_P(hidraw_descriptors, report_lengths_and_replies)
{
    const descriptor_case& c = GetParam();
    sim::unit u;
    u.picture.signal = true;
    bed.add_node(3, 0x17A7, 0x0002, c.descriptor, &u);

    ASSERT_TRUE(devicelink::find_device());
    EXPECT_EQ(devicelink::input_report_length, c.input);
    EXPECT_EQ(devicelink::output_report_length, c.output);
    // The same 0x02 frame the presence check sends, so the unit answers with its model and
    // version.
    devicelink::command_frame = {0x02, 0, 0, 0, 0, 0, 0, 0};
    devicelink::write_report(devicelink::command_frame);
    devicelink::read_report();
    EXPECT_FALSE(devicelink::last_read_timed_out());
    // The report keeps the full descriptor length, with byte 0 holding the report ID. The reply
    // itself is in bytes 1 to 8.
    ASSERT_EQ(devicelink::input_report.size(), c.input);
    EXPECT_EQ(devicelink::input_report[0], c.report_id);
    EXPECT_TRUE(std::any_of(devicelink::input_report.begin() + 1, devicelink::input_report.begin() + 9,
                            [](std::uint8_t b) { return b != 0; }));
    ASSERT_EQ(bed.written(3).size(), 1u);
    // Written reports are always output-length long and begin with 0, whichever descriptor the
    // node has.
    EXPECT_EQ(bed.written(3)[0].size(), c.output);
    EXPECT_EQ(bed.written(3)[0][0], 0);
}

// The lambda names each instance "plain" or "numbered".
INSTANTIATE_TEST_SUITE_P(
    table, hidraw_descriptors,
    ::testing::Values(descriptor_case{"plain", testing_support::plain_unit_descriptor(), 65, 65, 0},
                      descriptor_case{"numbered", testing_support::numbered_unit_descriptor(), 65, 65, 1}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST_F(hidraw_nodes, survey_reads_sysfs_and_opens_only_units)
{
    sim::unit u;
    bed.add_node(0, logitech, keyboard_product, testing_support::keyboard_descriptor());
    // Lengths are listed with the report ID byte, so these 8-byte reports show as 9 and 9 and the
    // node is unusable.
    bed.add_node(1, 0x17A7, 0x0001,
                 {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0x95, 0x08, 0x91, 0x02,
                  0xC0});  // 8-byte reports: too short
    // The same unit sits behind nodes 2 and 3. Node 3 is an accepted unit too but is listed
    // not_needed, because node 2 is used.
    bed.add_node(2, 0x17A7, 0x0002, testing_support::numbered_unit_descriptor(), &u);
    bed.add_node(3, 0x04D8, 0x0000, testing_support::plain_unit_descriptor(), &u);

    const auto entries = devicelink::survey_interfaces();
    const std::vector<testing_support::survey_row> expected{
        {"/dev/hidraw0", logitech, keyboard_product, 9, 2, interface_status::not_a_unit},
        {"/dev/hidraw1", 0x17A7, 0x0001, 9, 9, interface_status::unusable},
        {"/dev/hidraw2", 0x17A7, 0x0002, 65, 65, interface_status::used},
        {"/dev/hidraw3", 0x04D8, 0x0000, 65, 65, interface_status::not_needed},
    };
    ASSERT_NO_FATAL_FAILURE(testing_support::expect_survey(entries, expected));
    // zova3 list names each unit by the serial number sysfs gives.
    for (std::size_t n = 0; n < entries.size(); ++n) {
        // The testbed gives node n the serial "SN" followed by n.
        EXPECT_EQ(entries[n].serial, "SN" + std::to_string(n)) << n;
    }
    // The survey sends no frame anywhere, and it opens neither the keyboard nor the unneeded unit.
    EXPECT_EQ(opens_of(0), 0u);
    EXPECT_EQ(opens_of(3), 0u);
    for (int n : {0, 1, 2, 3}) {
        EXPECT_TRUE(bed.written(n).empty()) << n;
    }
    EXPECT_TRUE(u.log.empty());
}

TEST_F(hidraw_nodes, a_refused_node_is_named_in_both_windows_and_once_on_stderr)
{
    sim::unit u;
    bed.add_node(0, logitech, keyboard_product, testing_support::keyboard_descriptor());
    bed.add_node(4, 0x17A7, 0x0001, testing_support::plain_unit_descriptor(), &u);
    // Node 4 refuses to be opened until allow().
    bed.deny(4);

    const QString note = QStringLiteral("/dev/hidraw4 へのアクセスが拒否されました。");
    // Set up before either window, so their messages are caught.
    stderr_capture err;
    {
        adjust::Form1 form;
        EXPECT_EQ(form.Text1->text(), no_connect_text + QStringLiteral("　") + note);
        EXPECT_FALSE(form.Command1->isEnabled());
    }
    {
        update::Form1 form;
        EXPECT_EQ(form.Text1->text(), QStringLiteral("ZOVA-3を認識できません。"));
        EXPECT_EQ(form.Text2->text(), note);
        EXPECT_FALSE(form.Command21->isEnabled());
    }
    const std::string printed = err.text();
    // Both windows ran into the refused node, but only one line reaches stderr.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find("/dev/hidraw4"), std::string::npos) << printed;
    EXPECT_NE(printed.find("60-zova3.rules"), std::string::npos) << printed;
    // Entries come in numeric order, so index 1 is /dev/hidraw4 here.
    EXPECT_EQ(devicelink::survey_interfaces().at(1).status, interface_status::no_permission);
    EXPECT_EQ(opens_of(0), 0u);
    EXPECT_TRUE(u.log.empty());

    // With access granted the same unit is used.
    bed.allow();
    adjust::Form1 form;
    EXPECT_EQ(form.Text1->text(), connect_text);
    EXPECT_EQ(devicelink::device_path, "/dev/hidraw4");
    // One frame now reaches the unit: the presence check.
    EXPECT_EQ(u.log.size(), 1u);
}

TEST_F(hidraw_nodes, the_example_package_updates_a_unit_behind_a_node)
{
    sim::unit u;
    bed.add_node(0, logitech, keyboard_product, testing_support::keyboard_descriptor());
    bed.add_node(1, 0x17A7, 0x0001, testing_support::plain_unit_descriptor(), &u);
    {
        update::Form1 form;
        ASSERT_TRUE(form.Command21->isEnabled());
        // The file dialog double answers with the example package's path.
        doubles.dialogs.answers.push_back(testing_support::source_path("examples/example.z3b"));
        QTest::mouseClick(form.Command21, Qt::LeftButton);
        EXPECT_EQ(form.Text1->text(), QStringLiteral("アップデート　正常終了"));
        ASSERT_NE(update::form2(), nullptr);
        // Closes the second window that a finished update opens, then deletes it.
        QTest::mouseClick(update::form2()->Command1, Qt::LeftButton);
        delete update::form2();
    }
    ASSERT_NO_FATAL_FAILURE(testing_support::expect_example_package_written(u));
    // Every report on the wire: report ID 0, a frame, zero fill.
    for (const auto& r : bed.written(1)) {
        ASSERT_EQ(r.size(), 65u);
        ASSERT_EQ(r[0], 0);
        ASSERT_TRUE(std::all_of(r.begin() + 9, r.end(), [](std::uint8_t b) { return b == 0; }));
    }
    EXPECT_EQ(opens_of(0), 0u);
}

TEST_F(hidraw_nodes, a_capture_reads_the_picture_through_a_node)
{
    sim::unit u;
    {
        // A numbered descriptor, so the link must strip the device's own report ID from every
        // picture report.
        adjust::Form5& f = capture_window_on(u, 0, 0x0002, testing_support::numbered_unit_descriptor());
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        EXPECT_EQ(f.Text1->toPlainText(), QStringLiteral("画面情報：水平SIZE= 300dot , 垂直SIZE= 200dot , RGB　24bit"));
        delete adjust::form5();
    }
    ASSERT_EQ(capture::store_width, 300);
    ASSERT_EQ(capture::store_height, 200);
    EXPECT_EQ(wrong_pixels(u, [](int, int) { return true; }), 0);
    // One freeze, then one release at the end of the read.
    EXPECT_EQ(u.picture.freeze_log, (std::vector<std::uint8_t>{1, 0}));
}

enum class pulled { before_read, before_write };

class hidraw_unplug : public hidraw_nodes, public ::testing::WithParamInterface<pulled> {};

// A pulled node ends the unit at once, whichever call finds out; the next
// command finds the unit again at its new node and sends only its own frame.
TEST_P(hidraw_unplug, the_link_forgets_the_node_and_finds_the_unit_again)
{
    sim::unit u;
    bed.add_node(0, logitech, keyboard_product, testing_support::keyboard_descriptor());
    bed.add_node(1, 0x17A7, 0x0001, testing_support::plain_unit_descriptor(), &u);
    ASSERT_TRUE(devicelink::find_device());
    const std::uint64_t losses = devicelink::lost_count();
    devicelink::command_frame = {0x02, 0, 0, 0, 0, 0, 0, 0};
    // The answer is read first, so the next read is the one that meets the missing node. It must
    // give up in under 500 ms and count as a timeout.
    if (GetParam() == pulled::before_read) {
        devicelink::write_report(devicelink::command_frame);
        devicelink::read_report();  // the answer, then nothing more
        bed.unplug(1);
        const auto start = std::chrono::steady_clock::now();
        devicelink::read_report();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        EXPECT_TRUE(devicelink::last_read_timed_out());
    } else {
        // Here the write is the call that finds the node gone.
        bed.unplug(1);
        devicelink::write_report(devicelink::command_frame);
    }
    // Either way the loss is counted exactly once and the handle is closed.
    EXPECT_EQ(devicelink::lost_count(), losses + 1);
    EXPECT_FALSE(devicelink::device_detected);
    EXPECT_EQ(devicelink::device_handle, -1);
    // With no unit, a read leaves 65 zero bytes rather than the last answer.
    devicelink::read_report();
    EXPECT_EQ(devicelink::input_report, std::vector<std::uint8_t>(65, 0));

    // Plugged back in, at another node number.
    const std::size_t logged = u.log.size();
    // The write below must find the unit again at node 6 by itself.
    bed.add_node(6, 0x17A7, 0x0001, testing_support::plain_unit_descriptor(), &u);
    devicelink::command_frame = {0x02, 0, 0, 0, 0, 0, 0, 0};
    devicelink::write_report(devicelink::command_frame);
    devicelink::read_report();
    EXPECT_EQ(devicelink::device_path, "/dev/hidraw6");
    EXPECT_FALSE(devicelink::last_read_timed_out());
    // Node 6 gets a single report and the unit logs a single frame, so finding the unit again did
    // not add a frame of its own.
    EXPECT_EQ(bed.written(6), std::vector<std::vector<std::uint8_t>>{presence_report()});
    EXPECT_EQ(u.log.size(), logged + 1);
    EXPECT_EQ(opens_of(0), 0u);
}

INSTANTIATE_TEST_SUITE_P(table, hidraw_unplug, ::testing::Values(pulled::before_read, pulled::before_write));

// Pulled cables in the long operations of both programs, each followed by the
// unit plugged back at another node and the same operation run to its end.
class pulled_cable : public hidraw_nodes {
protected:
    using clock = std::chrono::steady_clock;

    // Pulls the unit's node after the unit has taken `frames` flash data frames.
    void pull_after_data_frames(int number, std::size_t frames)
    {
        // The testbed calls the predicate with the unit, and returning true pulls the node.
        // pulled_at records the moment of the pull, so since_pull() measures how fast the program
        // noticed.
        bed.unplug_when(number, [this, frames](const sim::unit& unit) {
            const auto data =
                std::count_if(unit.log.begin(), unit.log.end(), [](const sim::logged_frame& f) { return f.data; });
            if (static_cast<std::size_t>(data) < frames) {
                return false;
            }
            pulled_at = clock::now();
            return true;
        });
    }
    // Time from the pull to now.
    clock::duration since_pull() const { return clock::now() - pulled_at; }
    // Frames the unit took as flash data, known by their place after a write_start.
    static std::size_t data_frames(const sim::unit& u)
    {
        return static_cast<std::size_t>(
            std::count_if(u.log.begin(), u.log.end(), [](const sim::logged_frame& f) { return f.data; }));
    }
    // Files go in this fixture's own temporary folder.
    QString write_file(const QString& name, const QByteArray& content)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return path;
    }
    // Same formula as flash_testing::pattern: seed 1 gives 29 at i = 0, 42 at i = 1 and 36 at i =
    // 256.
    static QByteArray bytes_of(std::size_t n, int seed)
    {
        QByteArray b;
        for (std::size_t i = 0; i < n; ++i) {
            b.append(static_cast<char>((i * 13 + seed * 29 + (i >> 8) * 7) & 0xFF));
        }
        return b;
    }

    QTemporaryDir files;
    clock::time_point pulled_at{};
};

TEST_F(pulled_cable, in_an_update_the_package_stops_at_once_and_runs_again_at_the_new_node)
{
    sim::unit u;
    bed.add_node(1, 0x17A7, 0x0001, testing_support::plain_unit_descriptor(), &u);
    const QByteArray a = bytes_of(4096, 1);
    write_file("a.bin", a);
    write_file("b.bin", bytes_of(64, 2));
    // Two download lines, each a file name and a load address.
    const QString package = write_file("update.z3b", "download,a.bin,&H100000\r\ndownload,b.bin,&H200000\r\n");
    update::Form1 form;
    form.show();
    ASSERT_TRUE(form.Command21->isEnabled());

    // a.bin's 4096 bytes take 512 data frames, so the pull lands well inside the first image.
    pull_after_data_frames(1, 100);
    doubles.dialogs.answers.push_back(package);
    QTest::mouseClick(form.Command21, Qt::LeftButton);
    EXPECT_LT(since_pull(), std::chrono::seconds(2));
    EXPECT_EQ(form.Text1->text(), QStringLiteral("書き込みエラーが発生しました。"));
    EXPECT_EQ(form.Text2->text(),
              QStringLiteral("ZOVA-3との接続が切れました。　完了：なし　中断：1番目 a.bin　"
                             "ZOVA-3の電源を切らず、接続したままにしてください。"
                             "同じパッケージをもう一度実行すると、すべてのイメージを書き直します。"));
    // Exactly 100 data frames: nothing more was sent once the node was gone.
    EXPECT_EQ(data_frames(u), 100u);
    EXPECT_TRUE(form.Command21->isEnabled());
    EXPECT_TRUE(form.Command1->isEnabled());

    // The unit is back at node 7, and the same package must now write a.bin in full.
    bed.add_node(7, 0x17A7, 0x0001, testing_support::plain_unit_descriptor(), &u);
    doubles.dialogs.answers.push_back(package);
    QTest::mouseClick(form.Command21, Qt::LeftButton);
    EXPECT_EQ(form.Text1->text(), QStringLiteral("アップデート　正常終了"));
    EXPECT_EQ(devicelink::device_path, "/dev/hidraw7");
    EXPECT_EQ(sim::flash_bytes(u, 0x100000, 4096), std::vector<std::uint8_t>(a.begin(), a.end()));
}

TEST_F(pulled_cable, in_a_command_file_load_the_status_line_says_so_at_once)
{
    sim::unit u;
    // A unit with the other accepted vendor and a numbered descriptor, at node 2.
    bed.add_node(2, 0x04D8, 0x0000, testing_support::numbered_unit_descriptor(), &u);
    const QByteArray content = bytes_of(4096, 3);
    const QString path = write_file("cmd.bin", content);
    adjust::Form1 form;
    form.show();
    ASSERT_EQ(form.Text1->text(), connect_text);

    // 4096 bytes take 512 data frames, so the pull comes in the middle of the load.
    pull_after_data_frames(2, 100);
    doubles.dialogs.answers.push_back(path);
    QTest::mouseClick(form.Command10, Qt::LeftButton);
    EXPECT_LT(since_pull(), std::chrono::seconds(2));
    EXPECT_EQ(form.Text1->text(), QStringLiteral("ZOVA-3との接続が切れました。"));
    EXPECT_EQ(data_frames(u), 100u);
    EXPECT_TRUE(form.Command10->isEnabled());

    // Back at node 3, the same file loads in full and lands at 0xE8000.
    bed.add_node(3, 0x04D8, 0x0000, testing_support::numbered_unit_descriptor(), &u);
    doubles.dialogs.answers.push_back(path);
    QTest::mouseClick(form.Command10, Qt::LeftButton);
    EXPECT_TRUE(form.Text1->text().contains(QStringLiteral("Write OK"))) << form.Text1->text().toStdString();
    EXPECT_EQ(sim::flash_bytes(u, 0xE8000, 4096), std::vector<std::uint8_t>(content.begin(), content.end()));
}

TEST_F(pulled_cable, in_a_capture_the_lines_read_are_kept_and_the_buttons_come_back)
{
    sim::unit u;
    adjust::Form5& f = capture_window_on(u, 0, 0x0002, testing_support::plain_unit_descriptor());
    // Freeze, picture info, then lines 0 to 100: pulled once line 100 was asked for.
    u.log.clear();
    bed.unplug_when(0, [this](const sim::unit& unit) {
        if (unit.log.size() < 103) {
            return false;
        }
        pulled_at = clock::now();
        return true;
    });
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    EXPECT_LT(since_pull(), std::chrono::seconds(2));
    EXPECT_EQ(f.Text1->toPlainText(), QStringLiteral("ZOVA-3との接続が切れました。"));
    for (QPushButton* b : {f.Command1, f.Command2, f.Command3, f.Command4, f.Command5}) {
        EXPECT_TRUE(b->isEnabled());
    }
    ASSERT_EQ(capture::store_width, 300);
    EXPECT_EQ(wrong_pixels(u, [](int, int y) { return y < 100; }), 0);

    // The next capture must find the unit again at node 9 on its own.
    bed.add_node(9, 0x17A7, 0x0002, testing_support::plain_unit_descriptor(), &u);
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    EXPECT_EQ(f.Text1->toPlainText(), QStringLiteral("画面情報：水平SIZE= 300dot , 垂直SIZE= 200dot , RGB　24bit"));
    EXPECT_EQ(devicelink::device_path, "/dev/hidraw9");
    delete adjust::form5();
}

// A unit that stays attached but falls silent in the middle of a picture line:
// the read-out says so within two seconds, keeps the part of the line that
// came, gives the unit its freeze state back without waiting for a reply, and
// the window's event loop runs all the while the reports are waited for.
TEST_F(pulled_cable, in_a_capture_a_unit_that_falls_silent_is_reported_at_once_and_the_window_keeps_painting)
{
    sim::unit u;
    adjust::Form5& f = capture_window_on(u, 0, 0x0001, testing_support::plain_unit_descriptor());
    // Lets the window's event loop run while reports are waited for, which the ticker below
    // measures.
    desktop::repaint_during_reads();
    // The freeze, picture info, lines 0 to 19, then five reports of line 20.
    u.opt.stop_after_replies = u.replies_made + 2 + 20 * 15 + 5;
    u.log.clear();

    // Ticks every 10 ms and records the longest gap between them. A gap under 500 ms shows the
    // loop kept running during the reads.
    QTimer ticker;
    ticker.setInterval(10);
    clock::time_point last_tick = clock::now();
    clock::duration longest_gap{};
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest_gap = std::max(longest_gap, clock::now() - last_tick);
        last_tick = clock::now();
    });
    ticker.start();
    const auto start = clock::now();
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    const auto took = clock::now() - start;
    ticker.stop();

    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_LT(longest_gap, std::chrono::milliseconds(500));
    EXPECT_EQ(f.Text1->toPlainText(), desktop::no_answer_text());
    for (QPushButton* b : {f.Command1, f.Command2, f.Command3, f.Command4, f.Command5}) {
        EXPECT_TRUE(b->isEnabled());
    }
    // Freeze, picture info, 21 line requests, and the live picture given back.
    ASSERT_EQ(u.log.size(), 2u + 21u + 1u);
    EXPECT_EQ(u.log.back().bytes[0], 0x16);
    EXPECT_EQ(u.log.back().bytes[1], 0x00);
    EXPECT_EQ(u.picture.freeze_log, (std::vector<std::uint8_t>{1, 0}));

    // Five reports of 64 bytes: pixels 0 to 105 of line 20 whole, 106 in part.
    // Pixel 106 has its red and green bytes only: one wrong pixel, no more.
    ASSERT_EQ(capture::store_width, 300);
    // 5 reports × 64 bytes = 320 bytes. That is 106 whole pixels (318 bytes) plus 2 bytes of pixel
    // 106.
    EXPECT_EQ(wrong_pixels(u, [](int x, int y) { return y < 20 || (y == 20 && x < 106); }), 1);
    // Store offset (20 × 300 + 106) × 3 = 18318, and its bytes run in the reverse of sim::rgb's
    // order.
    const std::uint8_t* split = &capture::pixel_store[(20 * 300 + 106) * 3];
    const sim::rgb cut = sim::picture_pixel(u.picture, 106, 20);
    EXPECT_EQ(split[2], cut[0]);  // red
    EXPECT_EQ(split[1], cut[1]);  // green
    EXPECT_EQ(split[0], 0);       // blue never came
    delete adjust::form5();
}

TEST_F(pulled_cable, in_the_timing_window_opening_nothing_more_is_sent)
{
    sim::unit u;
    sim::place_timing_area(u.timing, 0x0150);
    // The unit's entries 0 to 79 hold 1 to 80, so every entry that was read can be told apart.
    for (int k = 0; k < 80; ++k) {
        sim::timing_byte(u.timing, k) = static_cast<std::uint8_t>(k + 1);
    }
    bed.add_node(4, 0x17A7, 0x0001, testing_support::plain_unit_descriptor(), &u);
    ASSERT_TRUE(devicelink::find_device());
    // 0xA5 marks the entries that were never overwritten.
    timing::timing_table.fill(0xA5);
    // The enter frame, then reads of eight entries each: pulled at the sixth read.
    bed.unplug_when(4, [this](const sim::unit& unit) {
        // 7 frames are the enter frame and six reads. The pull comes at the sixth read, so only
        // five reads, 40 entries, came back.
        if (unit.log.size() < 7) {
            return false;
        }
        pulled_at = clock::now();
        return true;
    });
    adjust::show_form6();
    EXPECT_LT(since_pull(), std::chrono::seconds(2));
    // Nothing more reached the unit after the pull.
    EXPECT_EQ(u.log.size(), 7u);
    for (int k = 0; k < 257; ++k) {
        // Entries 0 to 39 hold the unit's values, and every later entry still holds 0xA5.
        EXPECT_EQ(timing::timing_table[k], k < 40 ? k + 1 : 0xA5) << k;
    }
    delete adjust::form6();
}

}  // namespace
