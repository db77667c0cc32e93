/*
 * Drives the adjust window's command-file load against a simulated unit: the chosen file goes to
 * flash from 0xE8000 as an erase, a write_start, eight-byte data frames, a checksum request and a
 * poll, while the status line and buttons are checked. A test double answers the open-file dialog,
 * so load queues a path and then clicks Command10. Other tests cover files refused before any
 * frame, a unit unplugged in the middle of the data, a command from another window during the
 * stream, and the download flag that tells its listeners when a download starts and ends.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <numeric>

#include "adjust/busy.h"
#include "adjust/main_window.h"
#include "desktop/unit_texts.h"
#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "flash_fixture.h"
#include "sim/flash.h"
#include "support/doubles.h"

namespace {

using flash_testing::pattern;
using flash_testing::text_log;
using testing_support::bytes;

class command_file_load : public flash_testing::flash_test {
protected:
    // The queued path is what the dialog double hands back when the click on Command10 asks for a
    // file.
    void load(adjust::Form1& form, const QString& path)
    {
        doubles.dialogs.answers.push_back(path);
        QTest::mouseClick(form.Command10, Qt::LeftButton);
    }
    testing_support::desktop_doubles doubles;
};

TEST_F(command_file_load, writes_the_chosen_file_at_0xE8000_and_verifies_it)
{
    const auto content = pattern(20, 1);
    const QString path = write_file("cmd.bin", content);
    adjust::Form1 form;
    form.show();
    // Clearing the log drops what the window sent on opening, so only the load's frames are
    // compared.
    unit.log.clear();
    text_log texts(*form.Text1);
    std::vector<bool> buttons_while_running;
    QObject listener;
    // At each start the listener records whether the four buttons are enabled; one start gives
    // four values, all of which must be false.
    adjust::on_download_running(&listener, [&](bool running) {
        if (running) {
            for (QPushButton* b : {form.Command1, form.Command2, form.Command3, form.Command10}) {
                buttons_while_running.push_back(b->isEnabled());
            }
        }
    });
    load(form, path);

    // The sum is shown in uppercase hex, padded to four digits after "Chack sum=" only: a sum of
    // 0x1A3 reads "01A3" there and "1A3" after rom= and file=.
    const unsigned sum = std::accumulate(content.begin(), content.end(), 0u);
    const QString hex_sum = QString::number(sum, 16).toUpper();
    // The offset of the frame at 8 may be passed over: the status line follows
    // no faster than the screen shows it.
    std::vector<QString> shown = texts.texts;
    std::erase(shown, QStringLiteral("8byte"));
    EXPECT_EQ(shown, (std::vector<QString>{"Download", "0byte", "10byte", "Download End", "check sum start",
                                           "Chack sum=" + hex_sum.rightJustified(4, '0') +
                                               "  Write OK  rom=" + hex_sum + " file=" + hex_sum}));
    // The write_start carries 0x18, the 24 bytes that three frames of eight cover, while the
    // checksum request carries 0x14, the file's 20 bytes; the all-zero frame last is the poll.
    EXPECT_EQ(commands(),
              (std::vector<sim::frame>{bytes({0x04, 0x00, 0x00, 0x80, 0x0E, 0x55, 0xAA, 0x55}),
                                       bytes({0x01, 0x00, 0x00, 0x80, 0x0E, 0x18, 0x00, 0x00}),
                                       bytes({0x06, 0x00, 0x00, 0x80, 0x0E, 0x14, 0x00, 0x00}), sim::frame{}}));
    auto written = content;
    // The last frame is padded with zeros, so flash holds the 20 bytes and then 4 zeros.
    written.resize(24, 0);
    EXPECT_EQ(sim::flash_bytes(unit, 0xE8000, 24), written);

    ASSERT_EQ(doubles.dialogs.requests.size(), 1u);
    EXPECT_EQ(doubles.dialogs.requests[0].title, QStringLiteral("ファイルを開く"));
    EXPECT_EQ(buttons_while_running, std::vector<bool>(4, false));
    EXPECT_FALSE(adjust::download_running());
    for (QPushButton* b : {form.Command1, form.Command2, form.Command3, form.Command10}) {
        EXPECT_TRUE(b->isEnabled());
    }
}

TEST_F(command_file_load, no_other_command_gets_among_the_data_frames)
{
    const QString path = write_file("cmd.bin", pattern(64, 2));
    adjust::Form1 form;
    form.show();
    unit.log.clear();
    // Another window sends a remote key while the data streams: at the pump
    // after the first data frame.
    QObject::connect(form.Text1, &QLineEdit::textChanged, form.Text1, [](const QString& t) {
        if (t == "0byte") {
            QTimer::singleShot(0, [] {
                devicelink::build::remote_key(0x21);
                devicelink::exchange();
            });
        }
    });
    load(form, path);
    // The one refused frame is the remote key; the data still reaches flash whole and the checksum
    // line still shows.
    EXPECT_EQ(devicelink::refused_frames(), 1u);
    // 64 bytes make exactly eight data frames.
    EXPECT_EQ(data_frames().size(), 8u);
    const auto c = commands();
    EXPECT_TRUE(std::none_of(c.begin(), c.end(), [](const sim::frame& f) { return f[0] == 0x13; }));
    EXPECT_EQ(sim::flash_bytes(unit, 0xE8000, 64), pattern(64, 2));
    EXPECT_TRUE(form.Text1->text().startsWith("Chack sum="));
}

TEST_F(command_file_load, the_status_line_follows_the_offsets_and_ends_at_the_last_one)
{
    adjust::Form1 form;
    form.show();
    // One frame, a file one byte into its last frame, and the largest file accepted.
    for (const std::size_t size : {std::size_t{8}, std::size_t{4001}, std::size_t{65536}}) {
        SCOPED_TRACE(size);
        const auto content = pattern(size, 3);
        text_log texts(*form.Text1);
        load(form, write_file("cmd.bin", content));

        // The last frame's offset: 8 gives 0; 4001 rounds up to 4008 and gives 4000, shown as
        // "FA0byte"; 65536 gives 65528.
        const std::uint32_t last = static_cast<std::uint32_t>((size + 7) / 8 * 8 - 8);
        const auto start = std::find(texts.texts.begin(), texts.texts.end(), QStringLiteral("Download"));
        const auto end = std::find(start, texts.texts.end(), QStringLiteral("Download End"));
        ASSERT_NE(end, texts.texts.end());
        // Between them only offsets of frames, rising, from the first frame's to the last one's.
        std::vector<std::uint32_t> offsets;
        for (auto t = start + 1; t != end; ++t) {
            ASSERT_TRUE(t->endsWith("byte")) << qPrintable(*t);
            bool number = false;
            // Offsets are shown in hex before the word "byte".
            offsets.push_back(t->chopped(4).toUInt(&number, 16));
            ASSERT_TRUE(number) << qPrintable(*t);
            EXPECT_EQ(offsets.back() % 8, 0u);
            EXPECT_EQ(t->chopped(4), t->chopped(4).toUpper());
        }
        ASSERT_FALSE(offsets.empty());
        EXPECT_EQ(offsets.front(), 0u);
        EXPECT_EQ(offsets.back(), last);
        EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
        // Together with the sort check, no equal neighbours means the offsets strictly rise.
        EXPECT_EQ(std::adjacent_find(offsets.begin(), offsets.end()), offsets.end());
        EXPECT_TRUE(form.Text1->text().startsWith("Chack sum="));
        auto written = content;
        // Flash is compared up to the end of the last frame, whose tail past the file is zeros.
        written.resize(last + 8, 0);
        EXPECT_EQ(sim::flash_bytes(unit, 0xE8000, last + 8), written);
    }
}

TEST_F(command_file_load, files_that_cannot_be_sent_show_the_open_error)
{
    adjust::Form1 form;
    form.show();
    const QString connected = form.Text1->text();
    unit.log.clear();
    // An empty path leaves the status line as it was.
    load(form, "");
    EXPECT_EQ(form.Text1->text(), connected);
    const QString fifo = dir.filePath("fifo.bin");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A missing file and a FIFO both show the same open error.
    for (const QString& path : {dir.filePath("missing.bin"), fifo}) {
        load(form, path);
        EXPECT_EQ(form.Text1->text(), QStringLiteral("ファイル オープン　エラー"));
    }
    // None of the three paths sent a frame, and the button is enabled again.
    EXPECT_TRUE(unit.log.empty());
    EXPECT_TRUE(form.Command10->isEnabled());
}

// Files the unit must not get, each refused with its own reason before any
// frame: an empty one is no open error, and one longer than the 64 KiB from
// 0xE8000 up to the firmware at 0xF8000 would overwrite it.
TEST_F(command_file_load, an_empty_file_or_one_that_would_reach_the_firmware_is_refused)
{
    adjust::Form1 form;
    form.show();
    struct refused_case {
        const char* name;
        qsizetype size;
        QString text;
    };
    const QString too_long = QStringLiteral(
        "ファイルが64KiB（65536バイト）を超えています。0xF8000のファームウェアを上書きするため、何も書き込んでいません"
        "。");
    // 921654 and 65537 bytes both exceed 65536, while a 65536-byte file is written, as the
    // status-line test shows.
    const refused_case cases[] = {
        {"empty.bin", 0, QStringLiteral("ファイルが空です。何も書き込んでいません。")},
        {"picture.bmp", 921654, too_long},
        {"one_over.bin", 65537, too_long},
    };
    // The 64 bytes at 0xF8000 must be the same after every refused file.
    const auto firmware_before = sim::flash_bytes(unit, 0xF8000, 64);
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.name);
        unit.log.clear();
        form.Text1->clear();
        // Every byte is 0x5A, so only the size decides.
        load(form, write_file(QString::fromLatin1(c.name), QByteArray(c.size, '\x5A')));
        EXPECT_EQ(form.Text1->text(), c.text);
        EXPECT_TRUE(unit.log.empty());
        EXPECT_FALSE(adjust::download_running());
        EXPECT_TRUE(form.Command10->isEnabled());
    }
    EXPECT_EQ(sim::flash_bytes(unit, 0xF8000, 64), firmware_before);
}

// A HEX file would put its text into the command area: refused with a line
// that says why, nothing sent. A binary file that merely starts with a colon
// is written as always, as zova3 load decides the same files.
TEST_F(command_file_load, a_file_that_looks_like_intel_hex_is_refused)
{
    adjust::Form1 form;
    form.show();
    unit.log.clear();
    const QByteArray record = ":10000000000102030405060708090A0B0C0D0E0F78";
    // A record followed by a CRLF end record, a bare record with no line end, and one after
    // leading spaces with LF are all refused.
    for (const QByteArray& text : {record + "\r\n:00000001FF\r\n", record, QByteArray("  ") + record + "\n"}) {
        SCOPED_TRACE(text.toStdString());
        form.Text1->clear();
        load(form, write_file("cmd.hex", text));
        EXPECT_EQ(form.Text1->text(), QStringLiteral("Intel HEX形式のファイルです。何も書き込んでいません。"));
        EXPECT_TRUE(unit.log.empty());
        EXPECT_FALSE(adjust::download_running());
        EXPECT_TRUE(form.Command10->isEnabled());
    }
    // Flash at 0xE8000 still reads 0xFF after the refusals: nothing was written there.
    EXPECT_EQ(sim::flash_bytes(unit, 0xE8000, 8), std::vector<std::uint8_t>(8, 0xFF));

    // Text that starts with a colon but is not a record is sent and lands byte for byte.
    const QByteArray colon_first = ":not a record, but data";
    load(form, write_file("cmd.bin", colon_first));
    EXPECT_FALSE(unit.log.empty());
    const auto written = sim::flash_bytes(unit, 0xE8000, static_cast<std::uint32_t>(colon_first.size()));
    EXPECT_TRUE(std::equal(written.begin(), written.end(), colon_first.begin()));
}

TEST_F(command_file_load, a_unit_lost_in_the_data_says_so)
{
    const QString path = write_file("cmd.bin", pattern(4096, 3));
    adjust::Form1 form;
    form.show();
    unit.log.clear();
    std::uint32_t data = 0;
    // The trace runs after each frame the unit logs; the 100th data frame unplugs the unit, 800 of
    // the 4096 bytes in.
    unit.trace = [&](const std::string&) {
        if (unit.log.back().data && ++data == 100) {
            platform.unplug(unit);
        }
    };
    load(form, path);
    // Cleared so that the callback, which refers to this test's locals, is not called again.
    unit.trace = nullptr;
    EXPECT_EQ(form.Text1->text(), desktop::lost_unit_text());
    EXPECT_EQ(data_frames().size(), 100u);
    // Erase and write_start only: no checksum request, no poll.
    EXPECT_EQ(commands(), (std::vector<sim::frame>{bytes({0x04, 0x00, 0x00, 0x80, 0x0E, 0x55, 0xAA, 0x55}),
                                                   bytes({0x01, 0x00, 0x00, 0x80, 0x0E, 0x00, 0x10, 0x00})}));
    EXPECT_FALSE(adjust::download_running());
    EXPECT_TRUE(form.Command10->isEnabled());
}

}  // namespace

namespace {

TEST(download_flag, tells_each_change_once_to_listeners_that_still_exist)
{
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    std::vector<std::pair<int, bool>> told;
    // The first listener destroys the second while being told, so the second's connection is gone
    // before its turn and it never hears true.
    adjust::on_download_running(first.get(), [&](bool running) {
        told.emplace_back(1, running);
        second.reset();  // a window that goes away while the change is told
    });
    QObject::connect(&adjust::download_state(), &adjust::download_flag::changed, second.get(),
                     [&](bool running) { told.emplace_back(2, running); });

    adjust::set_download_running(true);
    adjust::set_download_running(true);  // no change, nothing told
    EXPECT_TRUE(adjust::download_running());
    // With the first listener gone too, false reaches no one, so told holds only the first
    // listener's true.
    first.reset();
    adjust::set_download_running(false);
    EXPECT_FALSE(adjust::download_running());
    EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{1, true}}));
}

}  // namespace
