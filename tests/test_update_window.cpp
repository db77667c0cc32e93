/*
 * Drives the update window through whole package runs against a simulated unit and checks what its
 * two text lines, its buttons, the write dialog and the unit's flash end up holding. Each fixture
 * test builds files in the fixture's folder, queues the package path as the file dialog's answer
 * and clicks the update button. The update runs to its end inside that click, so results are
 * checked right after it. The commands the unit logged, decoded by written_regions, show which
 * regions were started and in what order. The last test repeats the example package over a socket
 * with the unit in its own thread.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <numeric>
#include <optional>

#include "desktop/accessibility.h"
#include "desktop/unit_texts.h"
#include "devicelink/link.h"
#include "devicelink/tick_clock.h"
#include "devicelink/transport/linux_platform.h"
#include "flash_fixture.h"
#include "sim/flash.h"
#include "support/build_paths.h"
#include "support/doubles.h"
#include "support/flash_images.h"
#include "support/link_session.h"
#include "support/socket_unit.h"
#include "update/mcu_dialog.h"
#include "update/update_window.h"

namespace {

using flash_testing::pattern;
using testing_support::bytes;

// The line Text1 shows when every entry of a package was written and checked.
const QString ok_text = QStringLiteral("アップデート　正常終了");
// The line Text1 shows when a package stopped after frames had already gone to the unit.
const QString error_text = QStringLiteral("書き込みエラーが発生しました。");

// What Text2 adds after a package stopped inside an entry.
QString way_back(const QString& completed, const QString& cut)
{
    // The tests pass "なし" as completed when the cut came in the first entry.
    return QStringLiteral(
               "　完了：%1　中断：%2　ZOVA-3の電源を切らず、接続したままにしてください。"
               "同じパッケージをもう一度実行すると、すべてのイメージを書き直します。")
        .arg(completed, cut);
}

// Adds the update window's doubles and helpers to the flash fixture; the tests share its folder,
// its simulated unit and its command log.
class vsupdate : public flash_testing::flash_test {
protected:
    // The write dialog outlives Form1 and is reused by the next run, so it is deleted here before
    // the base teardown; otherwise a dialog from one test would be the one the next test finds.
    void TearDown() override
    {
        delete update::form2();
        flash_test::TearDown();
    }
    // Chooses the package in the dialog and presses "アップデート".
    void run(update::Form1& form, const QString& package)
    {
        // The queued answer is used by the next file dialog; an empty answer stands for a
        // cancelled dialog.
        doubles.dialogs.answers.push_back(package);
        QTest::mouseClick(form.Command21, Qt::LeftButton);
    }
    // Every call rewrites the same update.z3b in the fixture folder, so a loop can run a new
    // package text with one path.
    QString package(const QByteArray& text) { return write_file("update.z3b", text); }
    // Start addresses of the regions written, in order.
    std::vector<std::uint32_t> written_regions() const
    {
        // A frame whose first byte is 0x01 starts a region; bytes 2 to 4 hold its address low byte
        // first, so 00 80 0E gives 0xE8000.
        std::vector<std::uint32_t> out;
        for (const sim::frame& f : commands()) {
            if (f[0] == 0x01) {
                out.push_back(f[2] | (f[3] << 8) | (f[4] << 16));
            }
        }
        return out;
    }
    QByteArray hex_image(std::span<const std::uint8_t> image, int end)
    {
        // The image's bytes from 0 up to end go out in records of 16 data bytes, after an extended
        // address record and before the end record.
        return flash_testing::extended_address() + flash_testing::data_records(image, 0, end, 16) +
               flash_testing::end_record;
    }

    // Holds the queued file dialog answers, the requests the window made and the count of end
    // calls.
    testing_support::desktop_doubles doubles;
};

TEST_F(vsupdate, recognises_the_unit_and_lays_out_the_window)
{
    // The shared frame is filled with 0x77 first, so the check below shows the presence query goes
    // out with zeros in every byte after its opcode rather than stale bytes.
    devicelink::command_frame.fill(0x77);
    update::Form1 form;
    EXPECT_EQ(form.Text1->text(), QStringLiteral("ZOVA-3を認識しました。"));
    EXPECT_EQ(form.Text2->text(), QStringLiteral("正常接続されています。"));
    EXPECT_TRUE(form.Command21->isEnabled());
    EXPECT_EQ(commands(), (std::vector<sim::frame>{bytes({0x02, 0, 0, 0, 0, 0, 0, 0})}));

    EXPECT_EQ(form.windowTitle(), QStringLiteral("ZOVA-3 アップデート　ツール　Ver1.21"));
    EXPECT_EQ(form.size(), QSize(561, 216));
    EXPECT_EQ(form.Text1->geometry(), QRect(8, 16, 545, 25));
    EXPECT_EQ(form.Text2->geometry(), QRect(8, 64, 545, 25));
    EXPECT_EQ(form.Picture1->geometry(), QRect(8, 112, 333, 33));
    EXPECT_EQ(form.Shape1->parentWidget(), form.Picture1);
    EXPECT_EQ(form.Command21->text(), QStringLiteral("アップデート"));
    EXPECT_EQ(form.Command21->geometry(), QRect(112, 168, 193, 25));
    EXPECT_EQ(form.Command1->text(), QStringLiteral("終了"));
    EXPECT_EQ(form.Command1->geometry(), QRect(456, 168, 73, 25));
    EXPECT_FALSE(form.Timer1->isActive());  // it runs only inside waits
}

// A unit that does not answer the presence query leaves only the end button usable, and that
// button still ends the program.
TEST_F(vsupdate, an_absent_or_silent_unit_leaves_only_the_end_button)
{
    unit.opt.silent = true;
    update::Form1 form;
    EXPECT_EQ(form.Text1->text(), QStringLiteral("ZOVA-3を認識できません。"));
    EXPECT_EQ(form.Text2->text(), QStringLiteral("ZOVA-3の電源を入れて本ソフトを再起動してください。"));
    EXPECT_FALSE(form.Command21->isEnabled());
    EXPECT_TRUE(form.Command1->isEnabled());
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    EXPECT_EQ(doubles.ending.calls, 1);
}

TEST_F(vsupdate, a_package_writes_every_image_and_opens_the_write_dialog)
{
    // The sizes are chosen unevenly: 40003 bytes is no multiple of 16, only 32752 of prog's 32768
    // bytes go into its hex, and boot's records switch from 14 to 16 bytes.
    const auto app = pattern(40003, 1);
    const auto prog = pattern(32768, 2);
    const auto boot = pattern(4096, 3);
    write_file("app.bin", app);
    write_file("prog.hex", hex_image(prog, 32752));
    QDir(dir.path()).mkdir("sub");
    write_file("sub/boot.hex", flash_testing::extended_address() + flash_testing::data_records(boot, 0, 448, 14) +
                                   flash_testing::data_records(boot, 448, 4080, 16) + flash_testing::end_record);
    // The package mixes quoted and padded fields and a backslash path, which must resolve to the
    // sub folder.
    const QString path = package(
        "download,app.bin,&HE8000\r\n"
        "\"download_hex_prog_write\", \"prog.hex\" ,&HF8000\r\n"
        "download_hex_short,sub\\boot.hex,0\r\n");

    update::Form1 form;
    form.show();
    // While the last image is written, the dialog is open and must not send.
    bool mcu_button_during_update = true;
    bool update_button_after_cancel = true;
    // This slot runs while the update is still in progress, since Text1 changes as each image
    // starts; the boot.hex line is the last image.
    QObject::connect(form.Text1, &QLineEdit::textChanged, form.Text1, [&](const QString& t) {
        if (t.endsWith("boot.hex  Download")) {
            ASSERT_NE(update::form2(), nullptr);
            mcu_button_during_update = update::form2()->Command1->isEnabled();
            // Pressing Command2 on the dialog in mid update must not enable the update button
            // again before the update ends.
            QTest::mouseClick(update::form2()->Command2, Qt::LeftButton);
            update_button_after_cancel = form.Command21->isEnabled();
        }
    });
    run(form, path);

    EXPECT_EQ(form.Text1->text(), ok_text);
    EXPECT_TRUE(form.Text2->text().startsWith("Check sum="));
    EXPECT_EQ(written_regions(), (std::vector<std::uint32_t>{0xE8000, 0xF8000, 0x1F1000}));
    testing_support::expect_three_images(unit, app, prog, boot);

    EXPECT_FALSE(mcu_button_during_update);
    EXPECT_FALSE(update_button_after_cancel);
    EXPECT_TRUE(form.Command21->isEnabled());
    EXPECT_TRUE(form.Command1->isEnabled());

    // Exactly one file dialog is shown per run, with the package folder defaulting to the
    // application folder.
    ASSERT_EQ(doubles.dialogs.requests.size(), 1u);
    const desktop::file_request& r = doubles.dialogs.requests[0];
    EXPECT_EQ(r.title, QStringLiteral("ファイルを開く"));
    EXPECT_EQ(r.start_folder, QCoreApplication::applicationDirPath());
    EXPECT_EQ(r.initial_name, "*.z3b");
    EXPECT_EQ(r.filter, "*.z3b");
    EXPECT_EQ(update::package_path, path);
}

TEST_F(vsupdate, the_example_package_runs_and_the_dialog_starts_the_microcontroller_write)
{
    const QString examples = testing_support::source_path("examples");
    update::Form1 form;
    form.show();
    run(form, examples + "/example.z3b");
    EXPECT_EQ(form.Text1->text(), ok_text);
    // The example package writes five regions, 0xF8000 three times, in the order its entries list
    // them.
    EXPECT_EQ(written_regions(), (std::vector<std::uint32_t>{0xE8000, 0xF8000, 0xF8000, 0x1F1000, 0xF8000}));
    QFile bin(examples + "/app.bin");
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    const QByteArray app = bin.readAll();
    EXPECT_EQ(sim::flash_bytes(unit, 0xE8000, app.size()), std::vector<std::uint8_t>(app.begin(), app.end()));

    update::Form2* dialog = update::form2();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ZOVA-3 CPU書き込み"));
    EXPECT_EQ(dialog->Text1->toPlainText(), QStringLiteral("マイコン書き込みボタンを押してください。\n"
                                                           "マイコン書き込み中はZOVA-3の電源を切らないでください\n"
                                                           "。\n"));
    EXPECT_EQ(dialog->Command1->geometry(), QRect(8, 64, 113, 33));
    EXPECT_EQ(dialog->Command3->geometry(), QRect(144, 64, 113, 33));
    EXPECT_EQ(dialog->Command2->geometry(), QRect(288, 64, 113, 33));
    EXPECT_TRUE(dialog->Command1->isEnabled());

    // The microcontroller write button sends exactly one frame and records one write on the
    // simulated flash.
    const std::size_t before = unit.log.size();
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    ASSERT_EQ(unit.log.size(), before + 1);
    EXPECT_EQ(unit.log.back().bytes, bytes({0x0B, 0x00, 0x00, 0x80, 0x0F, 0xF8, 0x7F, 0x00}));
    EXPECT_EQ(unit.flash.mcu_writes.size(), 1u);
    EXPECT_EQ(dialog->Text1->toPlainText(), QStringLiteral("ZOVA-3のLEDが点滅終了するまでお待ちください。\n"
                                                           "点滅終了後、本ソフトを終了してください。"));
    // After that press only Command3 stays usable, and it ends the program.
    EXPECT_FALSE(dialog->Command1->isEnabled());
    EXPECT_FALSE(dialog->Command2->isEnabled());
    EXPECT_TRUE(dialog->Command3->isEnabled());
    QTest::mouseClick(dialog->Command3, Qt::LeftButton);
    EXPECT_EQ(doubles.ending.calls, 1);
}

// What only the unit or the moment can show stops the sequence where it
// happens: a mismatch, or a file changed between the check and its turn.
TEST_F(vsupdate, the_first_failing_entry_stops_the_package)
{
    write_file("a.bin", pattern(64, 1));
    write_file("b.bin", pattern(64, 2));
    write_file("c.bin", pattern(64, 3));
    struct failure_case {
        const char* name;
        std::optional<std::uint32_t> corrupt;
        bool change_b_during_a;
        std::vector<std::uint32_t> regions;  // written before the package stopped
        QString text2;
    };
    // In the first case the corrupt byte at 0x200010 lies inside b.bin's 64 bytes at 0x200000, so
    // a.bin completes, b.bin is started and fails its check, and c.bin never starts. In the
    // second, b.bin grows to 72 bytes while a.bin is written, so b.bin is refused before it is
    // started.
    const std::vector<failure_case> cases{
        {"mismatch", 0x200010, false, {0x100000, 0x200000}, way_back("1番目 a.bin", "2番目 b.bin")},
        {"changed since the check",
         {},
         true,
         {0x100000},
         QStringLiteral("b.bin  書き込み中にファイルが変わりました。") + way_back("1番目 a.bin", "2番目 b.bin")},
    };
    update::Form1 form;
    form.show();
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case rewrites b.bin, so each case starts from the 64 byte file the package
        // was checked against.
        write_file("b.bin", pattern(64, 2));
        unit.log.clear();
        unit.flash.corrupt_address = c.corrupt;
        bool changed = false;
        if (c.change_b_during_a) {
            unit.trace = [&](const std::string&) {
                // The trace runs on each frame the unit logs; the change happens on the first data
                // frame, inside a.bin's write and after the package check.
                if (!changed && unit.log.back().data) {
                    changed = true;
                    write_file("b.bin", pattern(72, 2));
                }
            };
        }
        run(form, package("download,a.bin,&H100000\r\ndownload,b.bin,&H200000\r\ndownload,c.bin,&H300000\r\n"));
        unit.trace = nullptr;
        EXPECT_EQ(form.Text1->text(), error_text);
        EXPECT_EQ(written_regions(), c.regions);
        // A mismatch begins with the unit's and the file's sums, which vary, so only the start and
        // the tail are compared.
        if (c.corrupt) {
            EXPECT_TRUE(form.Text2->text().startsWith("Write error"));
            EXPECT_TRUE(form.Text2->text().endsWith(c.text2)) << form.Text2->text().toStdString();
        } else {
            EXPECT_EQ(form.Text2->text(), c.text2);
        }
        EXPECT_TRUE(form.Command21->isEnabled());
        EXPECT_TRUE(form.Command1->isEnabled());
    }
}

TEST_F(vsupdate, kinds_fields_and_entries)
{
    write_file("a.bin", pattern(16, 1));
    struct package_case {
        QByteArray text;
        std::vector<std::uint32_t> regions;
    };
    // Decimal 1015808 is 0xF8000; fields pair up into entries in threes whatever the line breaks,
    // and blank lines and spaces around fields are ignored.
    const std::vector<package_case> cases{
        {"download,a.bin,1015808", {0xF8000}},
        {"download,a.bin,&H8000,download,a.bin,&H10000", {0x8000, 0x10000}},
        {"\r\n download , a.bin ,&H10000\r\n\r\n", {0x10000}},
    };
    update::Form1 form;
    form.show();
    for (const package_case& c : cases) {
        unit.log.clear();
        run(form, package(c.text));
        EXPECT_EQ(form.Text1->text(), ok_text) << c.text.toStdString();
        EXPECT_EQ(written_regions(), c.regions) << c.text.toStdString();
    }
    // None of these packages has a prog_write entry, so the write dialog is never created.
    EXPECT_EQ(update::form2(), nullptr);
}

// A damaged package (an unknown kind, fields that do not make whole entries,
// an address field that holds no number, nothing at all) would otherwise run
// what happens to fit and end "正常終了": it is refused whole, the first bad
// entry named, before any frame.
TEST_F(vsupdate, damaged_packages_are_refused_whole_before_any_frame)
{
    write_file("a.bin", pattern(16, 1));
    write_file("data.hex", hex_image(pattern(32768, 4), 64));
    const QString nothing = QStringLiteral("書き込むものがありません。");
    struct damaged_case {
        QByteArray text;
        QString text2;
    };
    const auto entry_line = [](int position, const QString& line) {
        return QStringLiteral("%1番目: %2　何も書き込んでいません。").arg(position).arg(line);
    };
    // Kinds are matched with case, an entry after a bad one does not save the package, and a field
    // count that is not a multiple of three leaves the last entry short.
    const std::vector<damaged_case> cases{
        {"", "update.z3b  " + nothing},
        {"\r\n \r\n", "update.z3b  " + nothing},
        {"Download,a.bin,&HE8000", entry_line(1, QStringLiteral("a.bin  種類「Download」が正しくありません。"))},
        {"upload,a.bin,&HE8000\r\ndownload,a.bin,1015808",
         entry_line(1, QStringLiteral("a.bin  種類「upload」が正しくありません。"))},
        // One stray line shifts every later field: the first image is not
        // written either, although it came before the damage.
        {"download,a.bin,&HE8000\r\nthis is garbage !! download_hex\r\ndownload_hex,data.hex,&HF8000\r\n",
         entry_line(2, QStringLiteral("download_hex  種類「this is garbage !! download_hex」が正しくありません。"))},
        {"download,a.bin,&H8000,download,a.bin,&H10000,download",
         entry_line(3, QStringLiteral("download  項目が足りません。"))},
        {"download,a.bin,&HE8000\r\ndownload,a.bin\r\n",
         entry_line(2, QStringLiteral("download,a.bin  項目が足りません。"))},
        {"download_hex,data.hex,download_hex\r\n",
         entry_line(1, QStringLiteral("data.hex  アドレスが正しくありません。"))},
        {"download,a.bin,&HZZ\r\n", entry_line(1, QStringLiteral("a.bin  アドレスが正しくありません。"))},
        // An empty last field is no field: the entry is cut short.
        {"download_hex_short,data.hex,\r\n",
         entry_line(1, QStringLiteral("download_hex_short,data.hex  項目が足りません。"))},
    };
    update::Form1 form;
    form.show();
    for (const damaged_case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        unit.log.clear();
        // Text2 is reset before each run so the check sees the refusal replace it.
        form.Text2->setText(QStringLiteral("正常接続されています。"));
        run(form, package(c.text));
        EXPECT_EQ(form.Text1->text(), QStringLiteral("ファイル オープン　エラー"));
        EXPECT_EQ(form.Text2->text(), c.text2);
        EXPECT_TRUE(unit.log.empty());
        // The flash at each address a good entry would have reached still reads as erased 0xFF.
        for (const std::uint32_t at : {0xE8000u, 0xF8000u, 0x8000u}) {
            EXPECT_EQ(sim::flash_bytes(unit, at, 16), std::vector<std::uint8_t>(16, 0xFF));
        }
        EXPECT_TRUE(form.Command21->isEnabled());
        EXPECT_TRUE(form.Command1->isEnabled());
    }
    EXPECT_EQ(update::form2(), nullptr);
}

TEST_F(vsupdate, cancel_and_unreadable_packages_write_nothing)
{
    update::Form1 form;
    form.show();
    unit.log.clear();
    // An empty answer is a cancelled dialog: nothing is sent and Text2 keeps the connection line.
    run(form, "");
    EXPECT_EQ(form.Text2->text(), QStringLiteral("正常接続されています。"));
    run(form, dir.filePath("missing.z3b"));
    EXPECT_EQ(form.Text1->text(), QStringLiteral("ファイル オープン　エラー"));
    // Nothing is being written, so no power warning: the package and the cause instead.
    EXPECT_EQ(form.Text2->text(), QStringLiteral("missing.z3b  ファイルが見つかりません。"));
    EXPECT_TRUE(unit.log.empty());
    EXPECT_TRUE(form.Command21->isEnabled());
    EXPECT_TRUE(form.Command1->isEnabled());
}

// The dialog is hidden, not deleted, by Command2, and the next prog_write run shows the same
// object with the text it was left with.
TEST_F(vsupdate, the_dialog_comes_back_as_it_was_left)
{
    const auto prog = pattern(32768, 4);
    write_file("prog.hex", hex_image(prog, 64));
    const QString path = package("download_hex_prog_write,prog.hex,0");
    update::Form1 form;
    form.show();
    run(form, path);
    update::Form2* dialog = update::form2();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(form.Command21->isEnabled());  // the end of the update enabled it again
    dialog->Text1->setPlainText("left like this");
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(form.Command21->isEnabled());

    run(form, path);
    ASSERT_EQ(update::form2(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Text1->toPlainText(), "left like this");
    EXPECT_TRUE(form.Command21->isEnabled());  // the end of the update enabled it

    // Closed with its close box, it loads afresh next time.
    dialog->close();
    // Pending deferred deletions run here; the dialog closed with its close box must be gone
    // before form2 is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(update::form2(), nullptr);
    // A dialog created afresh starts with its first instruction and disables the update button.
    update::show_form2();
    ASSERT_NE(update::form2(), nullptr);
    EXPECT_TRUE(update::form2()->Text1->toPlainText().startsWith(QStringLiteral("マイコン書き込みボタン")));
    EXPECT_FALSE(form.Command21->isEnabled());  // its load disables the update
}

// After a cut the message line holds more than it can show: it shows the
// text from its start, the whole of it is the line's tool tip, and the bar,
// full or part way when the write stopped, is empty again. A success leaves
// the bar full; a short text needs no tool tip.
TEST_F(vsupdate, a_cut_update_shows_its_way_back_from_the_start_and_empties_the_bar)
{
    // Long enough for the bar to move: it moves every sixteen frames.
    write_file("a.bin", pattern(4096, 1));
    // Each file is 4096 bytes, many more than the sixteen frames the bar needs to move.
    write_file("b.bin", pattern(4096, 2));
    update::Form1 form;
    form.show();
    EXPECT_TRUE(form.Text2->toolTip().isEmpty());

    run(form, package("download,a.bin,&H100000\r\n"));
    ASSERT_EQ(form.Text1->text(), ok_text);
    auto* progress = qobject_cast<desktop::progress_frame*>(form.Picture1);
    ASSERT_NE(progress, nullptr);
    // A success leaves the bar at least 95 percent full.
    EXPECT_GE(desktop::progress_percent(*progress), 95);

    // The byte at 0x200010 lies inside b.bin's region, so a.bin completes and b.bin is cut.
    unit.flash.corrupt_address = 0x200010;
    run(form, package("download,a.bin,&H100000\r\ndownload,b.bin,&H200000\r\n"));
    ASSERT_EQ(form.Text1->text(), error_text);
    const QString text = form.Text2->text();
    ASSERT_TRUE(text.endsWith(way_back("1番目 a.bin", "2番目 b.bin")));
    // The text is wider than the line, so the cursor is put at 0 to show its start and the whole
    // text goes into the tool tip.
    EXPECT_GT(form.Text2->fontMetrics().horizontalAdvance(text), form.Text2->width());
    EXPECT_EQ(form.Text2->cursorPosition(), 0);
    EXPECT_EQ(form.Text2->toolTip(), text);
    // The bar's inner shape is back to zero width once the write is cut.
    EXPECT_EQ(form.Shape1->width(), 0);
    EXPECT_EQ(desktop::progress_percent(*progress), 0);

    // The next short line drops the tool tip.
    unit.flash.corrupt_address.reset();
    run(form, package("download,a.bin,&H100000\r\n"));
    EXPECT_EQ(form.Text1->text(), ok_text);
    EXPECT_EQ(form.Text2->cursorPosition(), 0);
    EXPECT_TRUE(form.Text2->toolTip().isEmpty());
}

TEST_F(vsupdate, an_unplugged_unit_ends_the_update_with_an_error)
{
    // Limits the status poll to 50 ms so a unit that stopped answering ends the wait quickly.
    flash::set_status_poll_limit_for_tests(std::chrono::milliseconds(50));
    write_file("a.bin", pattern(8, 1));
    update::Form1 form;
    form.show();
    // Presence query, erase, write_start, one data frame, checksum request.
    unit.opt.stop_after_frames = 5;
    run(form, package("download,a.bin,&HE8000\r\ndownload,a.bin,&HE8000"));
    EXPECT_EQ(form.Text1->text(), error_text);
    const auto content = pattern(8, 1);
    // The file's sum is the plain sum of its eight bytes, shown in upper case hex.
    const unsigned sum = std::accumulate(content.begin(), content.end(), 0u);
    EXPECT_EQ(form.Text2->text(), QString("Write error  rom=0 file=%1").arg(QString::number(sum, 16).toUpper()) +
                                      way_back("なし", "1番目 a.bin"));
    // The second entry never starts, so only one region was written.
    EXPECT_EQ(written_regions().size(), 1u);
}

TEST_F(vsupdate, packages_in_shift_jis_or_utf8_name_japanese_files)
{
    const QString name = QStringLiteral("更新データ.bin");
    write_file(name, pattern(64, 5));
    // The same entry encoded as Shift_JIS and as UTF-8 must name the same Japanese file and write
    // it to 0xE8000.
    QStringEncoder to_sjis("Shift_JIS");
    const QString entry = "download," + name + ",&HE8000\r\n";
    update::Form1 form;
    form.show();
    for (const QByteArray& text : {QByteArray(to_sjis.encode(entry)), entry.toUtf8()}) {
        unit.log.clear();
        run(form, package(text));
        EXPECT_EQ(form.Text1->text(), ok_text);
        EXPECT_EQ(written_regions(), std::vector<std::uint32_t>{0xE8000});
        EXPECT_EQ(sim::flash_bytes(unit, 0xE8000, 64), pattern(64, 5));
    }
}

TEST_F(vsupdate, hostile_packages_are_refused_and_nothing_is_written)
{
    write_file("a.bin", pattern(64, 1));
    const QString fifo = dir.filePath("fifo.z3b");
    // A FIFO is refused as not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = write_file("huge.z3b", QByteArray("download,a.bin,&HE8000\r\n"));
    // Resizing to 2 << 30 bytes, 2 GiB, holds almost no disk space but must be refused for its
    // size.
    ASSERT_TRUE(QFile(huge).resize(std::int64_t{2} << 30));  // sparse
    QByteArray noise(1 << 20, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i) {
        // The value lies in 1 to 255, so no byte is zero: i = 0 gives 1, i = 1 gives 7919 % 255 +
        // 1 = 15.
        noise[i] = static_cast<char>((i * 7919 + (i >> 5) * 31) % 255 + 1);  // no NUL, not text either
    }
    struct hostile_case {
        QString path;
        QString cause;
    };
    // Each cause is named with the package's file name; the quote case has an opening quote that
    // is never closed, and the nul case is 24 text bytes plus one zero byte.
    const std::vector<hostile_case> cases{
        {write_file("quote.z3b", "\"download,a.bin,&HE8000\r\ndownload,missing.bin,0\r\n"),
         QStringLiteral("quote.z3b  引用符が閉じていません。")},
        {write_file("noise.z3b", noise), QStringLiteral("noise.z3b  テキストファイルではありません。")},
        {write_file("nul.z3b", QByteArray("download,a.bin,&HE8000\r\n\0", 25)),
         QStringLiteral("nul.z3b  テキストファイルではありません。")},
        {huge, QStringLiteral("huge.z3b  ファイルが大きすぎます。")},
        {fifo, QStringLiteral("fifo.z3b  通常のファイルではありません。")},
    };
    update::Form1 form;
    form.show();
    for (const hostile_case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        unit.log.clear();
        form.Text2->setText(QStringLiteral("正常接続されています。"));
        run(form, c.path);
        EXPECT_EQ(form.Text1->text(), QStringLiteral("ファイル オープン　エラー"));
        EXPECT_EQ(form.Text2->text(), c.cause);
        EXPECT_TRUE(unit.log.empty());
        EXPECT_EQ(sim::flash_bytes(unit, 0xE8000, 64), std::vector<std::uint8_t>(64, 0xFF));
        EXPECT_TRUE(form.Command21->isEnabled());
        EXPECT_TRUE(form.Command1->isEnabled());
    }
}

// A bad entry in any position, for every cause, among good ones: the whole
// package is checked first, so nothing at all reaches the unit.
TEST_F(vsupdate, a_bad_entry_anywhere_sends_nothing_and_is_named)
{
    // outside.bin lies in the fixture folder, above pkg, and link.bin points to it, so both must
    // be refused as outside the package folder.
    const auto secret = pattern(64, 9);
    const QString outside = write_file("outside.bin", secret);
    QDir(dir.path()).mkdir("pkg");
    write_file("pkg/a.bin", pattern(64, 1));
    write_file("pkg/c.bin", pattern(64, 3));
    write_file("pkg/good.hex", hex_image(pattern(32768, 4), 64));
    write_file("pkg/empty.bin", QByteArray());
    write_file("pkg/bad.hex", flash_testing::extended_address() + "not a record\r\n");
    QByteArray bad_sum = flash_testing::extended_address() + flash_testing::data_records(pattern(64, 5), 0, 64, 16);
    // One hex digit of the checksum is changed, '0' to '1' and any other digit to '0', so it
    // always differs from the right value.
    bad_sum[bad_sum.size() - 3] = bad_sum[bad_sum.size() - 3] == '0' ? '1' : '0';  // the last record's checksum
    write_file("pkg/sum.hex", bad_sum + flash_testing::end_record);
    const QString big = write_file("pkg/big.hex", flash_testing::extended_address());
    // 5 << 20 bytes is 5 MiB, which must be refused for its size.
    ASSERT_TRUE(QFile(big).resize(5 << 20));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pkg/fifo.bin")).constData(), 0600), 0);
    ASSERT_EQ(
        ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(dir.filePath("pkg/link.bin")).constData()),
        0);

    const QString outside_folder = QStringLiteral("パッケージのフォルダの外にあります。");
    const QString bad_address = QStringLiteral("アドレスが正しくありません。");
    struct entry_case {
        QByteArray entry;
        QString cause_line;
    };
    // The address cases cover a negative number, 0x1000000, 64 bytes from 0xFFFFF8 reaching
    // 0x1000038, text that is no number, an empty quoted field and a quoted field of spaces.
    const std::vector<entry_case> cases{
        {"download,../outside.bin,&H200000", "../outside.bin  " + outside_folder},
        {"download," + outside.toUtf8() + ",&H200000", outside + "  " + outside_folder},
        {"download_hex,link.bin,0", "link.bin  " + outside_folder},
        {"download,nothing.bin,&H200000", QStringLiteral("nothing.bin  ファイルが見つかりません。")},
        {"download_hex,nothing.hex,0", QStringLiteral("nothing.hex  ファイルが見つかりません。")},
        {"download,empty.bin,&H200000", QStringLiteral("empty.bin  ファイルが空です。")},
        {"download,fifo.bin,&H200000", QStringLiteral("fifo.bin  通常のファイルではありません。")},
        {"download_hex,big.hex,0", QStringLiteral("big.hex  ファイルが大きすぎます。")},
        {"download_hex_short,bad.hex,0", QStringLiteral("bad.hex  ファイルの形式が正しくありません。")},
        {"download_hex_prog_write,sum.hex,0", QStringLiteral("sum.hex  ファイルの形式が正しくありません。")},
        {"download,c.bin,-8", "c.bin  " + bad_address},
        {"download,c.bin,&H1000000", "c.bin  " + bad_address},
        {"download,c.bin,&HFFFFF8", "c.bin  " + bad_address},  // its 64 bytes would run past the flash
        {"download,c.bin,&HZZ", "c.bin  " + bad_address},
        {"download,c.bin,\"\"", "c.bin  " + bad_address},  // an empty field
        {"download,c.bin,\"  \"", "c.bin  " + bad_address},
    };
    // The bad entry replaces the good entry at its position, so each cause is tried first, in the
    // middle and last.
    const QByteArray good[] = {"download,a.bin,&H100000", "download_hex,good.hex,0", "download,c.bin,&H300000"};
    const QString path = dir.filePath("pkg/update.z3b");
    update::Form1 form;
    form.show();
    for (const entry_case& c : cases) {
        for (std::size_t position = 0; position < 3; ++position) {
            SCOPED_TRACE(c.entry.toStdString() + " at " + std::to_string(position + 1));
            unit.log.clear();
            QByteArray text;
            for (std::size_t i = 0; i < 3; ++i) {
                text += (i == position ? c.entry : good[i]) + "\r\n";
            }
            // A fourth entry with an unknown kind follows; the message must still name the earlier
            // bad entry, so the first bad entry in order is the one reported.
            write_file("pkg/update.z3b", text + "upload,x.bin,0\r\n");
            run(form, path);
            EXPECT_EQ(form.Text1->text(), QStringLiteral("ファイル オープン　エラー"));
            EXPECT_EQ(form.Text2->text(),
                      QStringLiteral("%1番目: %2　何も書き込んでいません。").arg(position + 1).arg(c.cause_line));
            EXPECT_TRUE(unit.log.empty());
            // These regions, where the entries would write, stay erased at 0xFF.
            for (const std::uint32_t at : {0x100000u, 0xF8000u, 0x300000u, 0xFFF000u}) {
                EXPECT_EQ(sim::flash_bytes(unit, at, 64), std::vector<std::uint8_t>(64, 0xFF));
            }
            EXPECT_TRUE(form.Command21->isEnabled());
            EXPECT_TRUE(form.Command1->isEnabled());
            // A refused package leaves no update in progress.
            EXPECT_FALSE(update::updating());
        }
    }
    // An explicit 0 is an address.
    unit.log.clear();
    // Unlike an empty or blank field, 0 is accepted and writes at address 0.
    write_file("pkg/update.z3b", "download,a.bin,0\r\n");
    run(form, path);
    EXPECT_EQ(form.Text1->text(), ok_text);
    EXPECT_EQ(written_regions(), std::vector<std::uint32_t>{0});
    EXPECT_EQ(sim::flash_bytes(unit, 0, 64), pattern(64, 1));
}

// The unit is unplugged on the 100th data frame of a.bin's 4096 bytes, so nothing completes and
// a.bin is the entry cut.
TEST_F(vsupdate, a_unit_lost_in_the_data_stops_the_package)
{
    write_file("a.bin", pattern(4096, 1));
    write_file("b.bin", pattern(64, 2));
    update::Form1 form;
    form.show();
    std::uint32_t data = 0;
    unit.trace = [&](const std::string&) {
        if (unit.log.back().data && ++data == 100) {
            platform.unplug(unit);
        }
    };
    run(form, package("download,a.bin,&H100000\r\ndownload,b.bin,&H200000\r\n"));
    unit.trace = nullptr;
    EXPECT_EQ(form.Text1->text(), error_text);
    EXPECT_EQ(form.Text2->text(), desktop::lost_unit_text() + way_back("なし", "1番目 a.bin"));
    EXPECT_EQ(data_frames().size(), 100u);
    EXPECT_EQ(written_regions(), std::vector<std::uint32_t>{0x100000});
    const auto c = commands();
    // Once the unit is lost, neither a frame with opcode 0x06 nor an all-zero frame appears among
    // the logged commands.
    EXPECT_TRUE(
        std::none_of(c.begin(), c.end(), [](const sim::frame& f) { return f[0] == 0x06 || f == sim::frame{}; }));
    EXPECT_TRUE(form.Command21->isEnabled());
    EXPECT_TRUE(form.Command1->isEnabled());
}

// The same package over a real socket, with the unit in a thread of its own.
TEST(vsupdate_over_socket, the_example_package_writes_the_unit_flash)
{
    testing_support::socket_units sockets;
    sim::unit& u = sockets.serve("unit");
    devicelink::linux_platform platform;
    testing_support::attach_link(platform);
    testing_support::desktop_doubles doubles;
    {
        // The form lives in its own scope so that it and the dialog are destroyed before the link
        // is detached.
        update::Form1 form;
        ASSERT_TRUE(form.Command21->isEnabled());
        doubles.dialogs.answers.push_back(testing_support::source_path("examples/example.z3b"));
        QTest::mouseClick(form.Command21, Qt::LeftButton);
        EXPECT_EQ(form.Text1->text(), ok_text);
        ASSERT_NE(update::form2(), nullptr);
        QTest::mouseClick(update::form2()->Command1, Qt::LeftButton);
        delete update::form2();
    }
    // The link is detached and the socket units stopped before the unit's flash is checked, so the
    // unit's thread no longer runs.
    testing_support::detach_link();
    sockets.stop();

    ASSERT_NO_FATAL_FAILURE(testing_support::expect_example_package_written(u));
}

}  // namespace
