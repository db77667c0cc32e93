/*
 * Drives the capture window (Form5) through a simulated unit and checks what it sends, what it
 * stores and what it shows. The adjust_form5 fixture resets the shared capture globals and the
 * command frame before each test, so every expected frame carries 0x5A in the bytes a command does
 * not set. Tests open the window through show_form5, click its buttons with QTest, and then
 * compare the unit's logged frames, capture::pixel_store, the picture box and saved BMP files
 * against the simulated picture. A read-out as checked here sends a freeze (0x16 01), picture info
 * (0x14), one 0x15 request per line, and then a 0x16 carrying the freeze state it found. The last
 * test repeats a read-out over a real socket.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "adjust/busy.h"
#include "adjust/capture_window.h"
#include "adjust/main_window.h"
#include "adjust/windows.h"
#include "capture/bmp.h"
#include "desktop/unit_texts.h"
#include "devicelink/link.h"
#include "devicelink/transport/linux_platform.h"
#include "sim/picture.h"
#include "sim/picture_options.h"
#include "support/doubles.h"
#include "support/link_session.h"
#include "support/socket_unit.h"
#include "support/virtual_unit.h"

namespace {

using testing_support::bytes;

// Expected texts for Text1 are compared whole, so any change in spacing or line breaks in the
// window's strings fails the tests.
const QString ready_text =
    QStringLiteral("ZOVA-3 Capture 準備完了\nキャプチャー操作中は本体やリモコンのボタンを操作しないでください。");
const QString fpga_text =
    QStringLiteral("ZOVA-3 FPGA SELECTをB2にしてください。 \nZOVA-3と本アプリを再スタートしてください。");
const QString rejected_text = QStringLiteral("入力映像が無いか、不適切です。");
// live is Command1's caption while the unit runs, and frozen is its caption while frozen, as the
// freeze tests check.
const QString live = QStringLiteral("静止");
const QString frozen = QStringLiteral("静止中");

// Status line expected after an accepted read-out; the placeholders are filled in order, width
// first.
QString status_text(int width, int height)
{
    return QStringLiteral("画面情報：水平SIZE= %1dot , 垂直SIZE= %2dot , RGB　24bit").arg(width).arg(height);
}

// The enabled state of Command1 to Command5 as a string of 1s and 0s.
std::string enabled(const adjust::Form5& f)
{
    std::string s;
    for (QPushButton* b : {f.Command1, f.Command2, f.Command3, f.Command4, f.Command5}) {
        s += b->isEnabled() ? '1' : '0';
    }
    return s;
}

void click(QPushButton* b)
{
    // A real mouse click, so the button's handler runs inside this call; a read-out started by it
    // has finished when click returns, which every check after a click relies on.
    QTest::mouseClick(b, Qt::LeftButton);
}

std::uint32_t le32(const QByteArray& b, int at)
{
    // Reads a little-endian 32-bit field from a saved BMP. Each byte is cast to uint8_t first so a
    // char above 0x7F does not sign-extend into the higher bytes; for example, bytes 36 10 0E 00
    // give 0x000E1036 = 921654.
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
                                      static_cast<std::uint8_t>(b[at + 2]) << 16 |
                                      static_cast<std::uint8_t>(b[at + 3]) << 24);
}

std::uint16_t le16(const QByteArray& b, int at)
{
    // Same for 16-bit fields, such as the bit count at offset 28.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// The store must hold the unit's picture on the lines read, black past the
// active width and on every line not read.
void expect_store_holds(const sim::picture_state& p, std::int32_t lines_read)
{
    // Pixels past the active width are padding, because the store's row uses the rounded width,
    // for example 68 for 65 active pixels.
    const auto active = static_cast<std::int32_t>(sim::picture_width(p));
    // The size is checked first so the indexing below cannot run past the buffer; a failed ASSERT
    // returns from this helper only, and the caller goes on.
    ASSERT_EQ(capture::pixel_store.size(), static_cast<std::size_t>(capture::store_width) * capture::store_height * 3);
    int wrong = 0;
    for (std::int32_t y = 0; y < capture::store_height; ++y) {
        for (std::int32_t x = 0; x < capture::store_width; ++x) {
            sim::rgb want{0, 0, 0};
            if (y < lines_read && x < active) {
                want = sim::picture_pixel(p, x, y);
            }
            const std::uint8_t* got =
                &capture::pixel_store[(static_cast<std::size_t>(y) * capture::store_width + x) * 3];
            // The store holds each pixel as blue, green, red, the reverse of sim::rgb, which is
            // the order of a 24-bit BMP; the BMP test checks that the file's data is the store
            // unchanged.
            if (got[0] != want[2] || got[1] != want[1] || got[2] != want[0]) {
                // Only the first three failures are named so a wholly wrong store does not flood
                // the log; the count still reports them all.
                if (++wrong <= 3) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// In the fixture on the virtual unit, SetUp marks a unit as connected and empties the capture
// globals the window uses. TearDown deletes any window still open and ends a pretend download, so
// one test's state does not reach the next.
class adjust_form5 : public testing_support::virtual_unit_test {
protected:
    void SetUp() override
    {
        virtual_unit_test::SetUp();
        adjust::connected = 1;
        capture::pixel_store.clear();
        capture::store_width = 0;
        capture::store_height = 0;
        adjust::file_path.clear();
        devicelink::command_frame.fill(0x5A);  // whatever an earlier window left
    }
    void TearDown() override
    {
        // form5() is null once the window has been closed and deleted, and deleting null does
        // nothing.
        delete adjust::form5();
        adjust::set_download_running(false);
        virtual_unit_test::TearDown();
    }
    adjust::Form5& open()
    {
        adjust::show_form5();
        return *adjust::form5();
    }
    // The load's check is the first frame logged after open, so dropping it leaves only what the
    // clicks sent; at least one frame must be logged.
    std::vector<sim::frame> commands_after_load() const
    {
        const auto all = commands();
        return {all.begin() + 1, all.end()};
    }
    // Paths inside the temporary folder that desktop_doubles also gets; the save dialog's first
    // start folder is this path.
    QString saved(const QString& name) const { return QDir(folder.path()).filePath(name); }

    QTemporaryDir folder;
    // Declared after folder because members are built in declaration order and doubles takes
    // folder's path.
    testing_support::desktop_doubles doubles{folder.path()};
};

// The picture box rectangle here is the design box that the size tests expect back whenever a
// read-out is rejected.
TEST_F(adjust_form5, layout_follows_the_design_in_twips)
{
    adjust::Form5& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("ZOVA-3 Capture Tool"));
    EXPECT_EQ(f.size(), QSize(567, 416));
    EXPECT_EQ(f.Picture1->geometry(), QRect(16, 0, 533, 300));
    EXPECT_EQ(f.Command1->geometry(), QRect(24, 304, 81, 57));
    EXPECT_EQ(f.Command2->geometry(), QRect(136, 304, 81, 57));
    EXPECT_EQ(f.Command3->geometry(), QRect(248, 304, 73, 57));
    EXPECT_EQ(f.Command4->geometry(), QRect(352, 304, 73, 57));
    EXPECT_EQ(f.Command5->geometry(), QRect(456, 304, 73, 57));
    EXPECT_EQ(f.Text1->geometry(), QRect(32, 368, 497, 41));
    EXPECT_EQ(f.Command2->text(), QStringLiteral("キャプチャー"));
    EXPECT_EQ(f.Command3->text(), QStringLiteral("停止"));
    EXPECT_EQ(f.Command4->text(), QStringLiteral("BMP保存"));
    EXPECT_EQ(f.Command5->text(), QStringLiteral("終了"));
}

TEST_F(adjust_form5, load_checks_the_fpga_configuration)
{
    struct load_case {
        std::uint8_t fpga;
        bool silent;
        QString text;
        std::string buttons;
    };
    // FPGA setting 2 enables every button but save (Command4). Setting 1, or no answer at all,
    // gives the FPGA text and leaves only Command5 on. Each case sends exactly one 0x14 frame,
    // with its other bytes still the 0x5A fill.
    for (const load_case& c : {load_case{2, false, ready_text, "11101"}, load_case{1, false, fpga_text, "00001"},
                               load_case{0, true, fpga_text, "00001"}}) {
        SCOPED_TRACE(c.fpga);
        unit.log.clear();
        unit.picture.fpga = c.fpga;
        unit.opt.silent = c.silent;
        // Refilled per case so each window starts from the same frame contents.
        devicelink::command_frame.fill(0x5A);
        adjust::Form5& f = open();
        EXPECT_EQ(f.Text1->toPlainText(), c.text);
        EXPECT_EQ(enabled(f), c.buttons);
        EXPECT_EQ(f.Command1->text(), live);
        EXPECT_EQ(capture::freeze_state, 0);
        EXPECT_EQ(commands(), (std::vector<sim::frame>{bytes({0x14, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A})}));
        // Deleted so the next open builds a new window, which runs its load check again.
        delete &f;
    }
}

TEST_F(adjust_form5, sizes_placement_and_plausibility)
{
    // One line per read-out: the program thinks no unit answered at start-up.
    adjust::connected = 0;
    struct size_case {
        std::uint16_t h, v;
        bool signal;
        bool accepted;
        std::int32_t transfer, width, height;
        int reports;
        QRect box;  // Picture1 in pixels
    };
    const QRect design(16, 0, 533, 300);
    // The rows fit these rules: transfer = h + 7 rounded up to a multiple of 64, width = h + 7
    // rounded up to a multiple of 4, height = v + 10, and reports = transfer × 3 / 64. For 634 ×
    // 470, 641 gives transfer 704, width 644, height 480 and 704 × 3 / 64 = 33 reports. Widths 68
    // to 1984 and heights 101 to 1299 are accepted. The box is scaled to 300 high and centred on
    // the design box: 640 × 480 becomes 400 wide at about 16 + (533 − 400) / 2 = 83.
    const std::vector<size_case> cases{
        {633, 470, true, true, 640, 640, 480, 30, {83, 0, 400, 300}},
        {713, 470, true, true, 768, 720, 480, 36, {58, 0, 450, 300}},
        {634, 470, true, true, 704, 644, 480, 33, {81, 0, 403, 300}},
        {249, 230, true, true, 256, 256, 240, 12, {123, 0, 320, 300}},
        {58, 91, true, true, 128, 68, 101, 6, {182, 0, 202, 300}},
        {633, 1289, true, true, 640, 640, 1299, 30, {209, 0, 148, 300}},
        {1977, 470, true, true, 1984, 1984, 480, 93, {-337, 0, 1240, 300}},
        {633, 1290, true, false, 640, 640, 1300, 0, design},
        {1978, 470, true, false, 2048, 1988, 480, 0, design},
        {57, 470, true, false, 64, 64, 480, 0, design},
        {633, 90, true, false, 640, 640, 100, 0, design},
        {633, 470, false, false, 640, 640, 480, 0, design},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " x " << c.v << (c.signal ? "" : ", no signal"));
        capture::pixel_store.clear();
        unit.picture.h = c.h;
        unit.picture.v = c.v;
        unit.picture.signal = c.signal;
        adjust::Form5& f = open();
        // Cleared after open so the load's check frame is not counted below.
        unit.log.clear();
        click(f.Command2);

        EXPECT_EQ(capture::transfer_width, c.transfer);
        EXPECT_EQ(capture::picture_width, c.width);
        EXPECT_EQ(capture::picture_height, c.height);
        EXPECT_EQ(f.Picture1->geometry(), c.box);
        // Every button is enabled after a read-out, accepted or rejected.
        EXPECT_EQ(enabled(f), "11111");
        const auto sent = commands();
        // An accepted read-out sends a freeze, info, one line and the restore; a rejected one
        // sends no line request, and the restore follows the info directly.
        ASSERT_EQ(sent.size(), c.accepted ? 4u : 3u);
        if (c.accepted) {
            EXPECT_EQ(f.Text1->toPlainText(), status_text(c.width, c.height));
            EXPECT_EQ(sent[2][0], 0x15);
            // The second byte of the line request is the report count for that transfer width.
            EXPECT_EQ(sent[2][1], c.reports);
            EXPECT_EQ(f.Picture1->image.size(), QSize(c.width, c.height));
            expect_store_holds(unit.picture, 1);
        } else {
            EXPECT_EQ(f.Text1->toPlainText(), rejected_text);
            EXPECT_TRUE(capture::pixel_store.empty());
            EXPECT_TRUE(f.Picture1->image.isNull());
        }
        delete &f;
    }
}

TEST_F(adjust_form5, full_read_out_matches_the_picture_on_the_wire_in_the_store_and_on_screen)
{
    adjust::Form5& f = open();
    click(f.Command2);

    std::vector<sim::frame> want{bytes({0x16, 0x01, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}),
                                 bytes({0x14, 0x01, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A})};
    // 480 line requests, each asking for 30 reports: 640 × 3 bytes at 64 bytes per report.
    want.insert(want.end(), 480, bytes({0x15, 30, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}));
    want.push_back(bytes({0x16, 0x00, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}));
    EXPECT_EQ(commands_after_load(), want);
    // The unit was frozen for the read-out and then returned to its running state.
    EXPECT_EQ(unit.picture.freeze_log, (std::vector<std::uint8_t>{1, 0}));
    EXPECT_FALSE(unit.picture.frozen);
    EXPECT_EQ(f.Command1->text(), live);
    EXPECT_EQ(f.Text1->toPlainText(), status_text(640, 480));
    expect_store_holds(unit.picture, 480);

    // The picture box keeps the drawing and paints it scaled, nearest pixel.
    const QImage& drawn = f.Picture1->image;
    ASSERT_EQ(drawn.size(), QSize(640, 480));
    // grab renders the widget, so this checks the painting and not only the stored image.
    const QImage screen = f.Picture1->grab().toImage();
    ASSERT_EQ(screen.size(), QSize(400, 300));
    int wrong = 0;
    for (int sy = 0; sy < 300; ++sy) {
        for (int sx = 0; sx < 400; ++sx) {
            const QRgb shown = screen.pixel(sx, sy);
            // Source pixel for each screen pixel, scaled by 640/400 = 1.6 across and 480/300 = 1.6
            // down; for example, screen (250, 150) maps to (400, 240).
            const int x0 = sx * 640 / 400;
            const int y0 = sy * 480 / 300;
            bool found = false;
            // A window from one before to two after the mapped pixel lets the painter round
            // differently from this integer division.
            for (int y = std::max(0, y0 - 1); y <= std::min(479, y0 + 2) && !found; ++y) {
                for (int x = std::max(0, x0 - 1); x <= std::min(639, x0 + 2) && !found; ++x) {
                    const sim::rgb c = sim::picture_pixel(unit.picture, x, y);
                    found = shown == qRgb(c[0], c[1], c[2]);
                }
            }
            wrong += found ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);

    // Saved whole: 54 + 640 × 480 × 3 bytes, height -480.
    doubles.dialogs.answers.push_back(saved("full"));
    click(f.Command4);
    QFile file(saved("full.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray b = file.readAll();
    // 921654 = 54 + 640 × 480 × 3, also expected in the header's file size field.
    EXPECT_EQ(b.size(), 921654);
    EXPECT_EQ(le32(b, 2), 921654u);
    EXPECT_EQ(le32(b, 18), 640u);
    // A negative BMP height means the rows run top down, in the same order as the store.
    EXPECT_EQ(b.mid(22, 4), QByteArray("\x20\xFE\xFF\xFF", 4));
}

// A stop, by the button or by the window's close box, takes effect at the end
// of the line during which it came.
TEST_F(adjust_form5, stop_during_line_100_ends_after_it_and_restores_the_freeze_state)
{
    for (const bool by_close_box : {false, true}) {
        SCOPED_TRACE(by_close_box ? "close box" : "停止");
        QPointer<adjust::Form5> f = &open();
        unit.log.clear();
        unit.picture.freeze_log.clear();
        int lines_asked = 0;
        // The simulated unit calls this as it works. It counts the calls made while the last
        // logged frame is a line request, and on the 101st it posts a stop. The stop is queued, so
        // it only runs when the read-out lets the event loop run.
        unit.trace = [&](const std::string&) {
            if (!unit.log.empty() && unit.log.back().bytes[0] == 0x15 && lines_asked++ == 100) {
                QMetaObject::invokeMethod(
                    f.data(),
                    [&] {
                        if (by_close_box) {
                            f->close();
                        } else {
                            click(f->Command3);
                        }
                    },
                    Qt::QueuedConnection);
            }
        };
        click(f->Command2);
        // Reset so later unit activity does not call a lambda whose captured locals are gone.
        unit.trace = nullptr;

        const auto sent = commands();
        ASSERT_EQ(sent.size(), 2u + 101u + 1u);
        EXPECT_EQ(sent.back()[0], 0x16);
        EXPECT_EQ(sent.back()[1], 0x00);
        EXPECT_EQ(unit.picture.freeze_log, (std::vector<std::uint8_t>{1, 0}));
        expect_store_holds(unit.picture, 101);
        if (by_close_box) {
            // The close box deletes the window later; running the posted deferred deletes here
            // lets the QPointer and form5() be checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(f.isNull());
            EXPECT_EQ(adjust::form5(), nullptr);
        } else {
            // Lines not reached stay in the background colour on screen.
            const QColor background = f->palette().color(QPalette::Window);
            EXPECT_EQ(f->Picture1->image.pixelColor(320, 101), background);
            EXPECT_EQ(f->Picture1->image.pixelColor(320, 479), background);
            EXPECT_NE(f->Picture1->image.pixelColor(320, 100), background);
            EXPECT_EQ(enabled(*f), "11111");
            delete f.data();
        }
    }
}

TEST_F(adjust_form5, freeze_state_is_restored_both_ways)
{
    adjust::connected = 0;  // one line is enough here
    for (const bool frozen_before : {false, true}) {
        SCOPED_TRACE(frozen_before);
        adjust::Form5& f = open();
        unit.log.clear();
        if (frozen_before) {
            // Command1 toggles the freeze by itself and sends one frame to the unit.
            click(f.Command1);
            EXPECT_EQ(f.Command1->text(), frozen);
            EXPECT_TRUE(unit.picture.frozen);
        }
        click(f.Command2);
        // The read-out froze the unit itself but ends by sending back the state it found.
        EXPECT_EQ(unit.picture.frozen, frozen_before);
        EXPECT_EQ(capture::freeze_state, frozen_before ? 1 : 0);
        EXPECT_EQ(f.Command1->text(), frozen_before ? frozen : live);
        EXPECT_EQ(commands().back(), bytes({0x16, frozen_before ? 1 : 0, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}));

        // The switch carries on from the restored state.
        click(f.Command1);
        EXPECT_EQ(unit.picture.frozen, !frozen_before);
        EXPECT_EQ(f.Command1->text(), frozen_before ? live : frozen);
        delete &f;
    }
}

// The save dialog starts in the documents folder, then where the last
// picture was saved; a timing file chosen meanwhile does not move it.
TEST_F(adjust_form5, the_save_dialog_starts_where_the_last_picture_went)
{
    adjust::Form5& f = open();
    click(f.Command2);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("shots")));
    // A folder remembered for timing files, which the picture dialog must not take up.
    desktop::remember_folder(desktop::file_kind::timing, saved("x/zova3_syc.bin"));
    // The second, empty answer cancels the second dialog; only its start folder matters.
    doubles.dialogs.answers = {saved("shots/one.bmp"), QString()};
    click(f.Command4);
    click(f.Command4);
    ASSERT_EQ(doubles.dialogs.requests.size(), 2u);
    EXPECT_EQ(doubles.dialogs.requests[0].start_folder, folder.path());
    EXPECT_EQ(doubles.dialogs.requests[1].start_folder, saved("shots"));
    EXPECT_TRUE(QFile::exists(saved("shots/one.bmp")));
}

TEST_F(adjust_form5, bmp_of_a_small_picture_field_by_field)
{
    unit.picture.h = 58;  // 65 active pixels in a 68-pixel row, 101 lines
    unit.picture.v = 91;
    adjust::Form5& f = open();
    click(f.Command2);
    // The answer ends in .png; the window writes shot.bmp instead, and no png appears.
    doubles.dialogs.answers.push_back(saved("shot.png"));
    click(f.Command4);

    ASSERT_EQ(doubles.dialogs.requests.size(), 1u);
    EXPECT_TRUE(doubles.dialogs.was_save[0]);
    EXPECT_EQ(doubles.dialogs.requests[0].title, QStringLiteral("ファイルを保存"));
    EXPECT_EQ(doubles.dialogs.requests[0].start_folder, folder.path());
    EXPECT_EQ(doubles.dialogs.requests[0].filter, QStringLiteral("24ﾋﾞｯﾄ ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)"));
    EXPECT_EQ(doubles.dialogs.requests[0].initial_name, QStringLiteral("capture.bmp"));
    // No overwrite question, since shot.bmp did not exist yet.
    EXPECT_TRUE(doubles.dialogs.questions.empty());
    EXPECT_EQ(adjust::file_path, saved("shot.bmp"));
    EXPECT_FALSE(QFile::exists(saved("shot.png")));

    QFile file(saved("shot.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray b = file.readAll();
    // 68 × 3 = 204 bytes per row is a multiple of 4, so the rows need no BMP padding and the data
    // is the store verbatim.
    const std::uint32_t data_size = 68 * 101 * 3;
    ASSERT_EQ(b.size(), static_cast<qsizetype>(54 + data_size));
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    EXPECT_EQ(le32(b, 2), 54 + data_size);
    EXPECT_EQ(le16(b, 6), 0);
    EXPECT_EQ(le16(b, 8), 0);
    EXPECT_EQ(le32(b, 10), 54u);
    EXPECT_EQ(le32(b, 14), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(le32(b, 18)), 68);
    EXPECT_EQ(static_cast<std::int32_t>(le32(b, 22)), -101);
    EXPECT_EQ(le16(b, 26), 1);
    EXPECT_EQ(le16(b, 28), 24);
    EXPECT_EQ(le32(b, 30), 0u);
    EXPECT_EQ(le32(b, 34), 0u);
    // Horizontal and vertical resolution in pixels per metre; 3780 per metre is about 96 per inch.
    EXPECT_EQ(le32(b, 38), 3780u);
    EXPECT_EQ(le32(b, 42), 3780u);
    EXPECT_EQ(le32(b, 46), 0u);
    EXPECT_EQ(le32(b, 50), 0u);
    // The pixel data is exactly the store, BGR order included.
    EXPECT_EQ(b.mid(54), QByteArray(reinterpret_cast<const char*>(capture::pixel_store.data()),
                                    static_cast<qsizetype>(capture::pixel_store.size())));

    // Qt's own reader sees the picture the unit sent, black past the active width.
    const QImage back(saved("shot.bmp"));
    ASSERT_EQ(back.size(), QSize(68, 101));
    int wrong = 0;
    for (int y = 0; y < 101; ++y) {
        for (int x = 0; x < 68; ++x) {
            const sim::rgb c = x < 65 ? sim::picture_pixel(unit.picture, x, y) : sim::rgb{0, 0, 0};
            wrong += back.pixel(x, y) == qRgb(c[0], c[1], c[2]) ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);

    // The extension rule; a cancelled dialog writes nothing.
    ASSERT_TRUE(QDir(folder.path()).mkdir("v1.2"));
    struct name_case {
        QString chosen, written;
    };
    // A last suffix is swapped for .bmp, and a name without one gets .bmp added; a dot in a folder
    // name is not taken for a suffix.
    for (const name_case& c :
         {name_case{saved("plain"), saved("plain.bmp")}, name_case{saved("kept.bmp"), saved("kept.bmp")},
          name_case{saved("two.dots.jpg"), saved("two.dots.bmp")},
          name_case{saved("v1.2/inside"), saved("v1.2/inside.bmp")}}) {
        doubles.dialogs.answers.push_back(c.chosen);
        click(f.Command4);
        EXPECT_EQ(adjust::file_path, c.written);
        EXPECT_EQ(QFile(c.written).size(), 54 + data_size) << c.written.toStdString();
    }
    const QStringList before = QDir(folder.path()).entryList(QDir::Files);
    click(f.Command4);  // no answer queued: cancelled
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), before);

    // The file the name becomes is there already: asked about by that name,
    // and kept when the answer is no.
    const std::size_t asked = doubles.dialogs.questions.size();
    {
        QFile old_file(saved("old.bmp"));
        ASSERT_TRUE(old_file.open(QIODevice::WriteOnly));
        old_file.write("old");
    }
    // The replace question is answered no first, then yes.
    doubles.dialogs.replace_answer = false;
    doubles.dialogs.answers.push_back(saved("old.jpg"));
    click(f.Command4);
    ASSERT_EQ(doubles.dialogs.questions.size(), asked + 1);
    // The question names old.bmp, the name after the suffix rule, not the old.jpg that was chosen.
    EXPECT_EQ(doubles.dialogs.questions.back().second, QStringLiteral("old.bmp は既に存在します。\n置き換えますか?"));
    EXPECT_EQ(QFile(saved("old.bmp")).size(), 3);
    EXPECT_NE(adjust::file_path, saved("old.bmp"));
    doubles.dialogs.replace_answer = true;
    doubles.dialogs.answers.push_back(saved("old.jpg"));
    click(f.Command4);
    EXPECT_EQ(QFile(saved("old.bmp")).size(), 54 + data_size);
}

TEST_F(adjust_form5, rejected_read_out_changes_nothing_that_a_save_writes)
{
    adjust::Form5& f = open();

    // Rejected before any picture was accepted: enabled, but nothing to save.
    unit.picture.signal = false;
    click(f.Command2);
    EXPECT_EQ(f.Text1->toPlainText(), rejected_text);
    // Save stays enabled after the rejection, yet it opens no dialog and writes nothing, because
    // no picture has been accepted.
    EXPECT_TRUE(f.Command4->isEnabled());
    doubles.dialogs.answers.push_back(saved("nothing"));
    click(f.Command4);
    EXPECT_TRUE(doubles.dialogs.requests.empty());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).empty());
    doubles.dialogs.answers.clear();

    // A 256 × 240 picture, then a rejected 640 × 480 attempt.
    unit.picture.signal = true;
    unit.picture.h = 249;
    unit.picture.v = 230;
    click(f.Command2);
    // Copies of the accepted 256 × 240 store and box, to compare after the rejected attempt.
    const std::vector<std::uint8_t> picture = capture::pixel_store;
    const QRect box = f.Picture1->geometry();
    unit.picture.signal = false;
    unit.picture.h = 633;
    unit.picture.v = 470;
    click(f.Command2);
    // The rejected attempt takes the sizes it read but leaves the store, the box and the drawn
    // image as they were.
    EXPECT_EQ(capture::picture_width, 640);
    EXPECT_EQ(capture::picture_height, 480);
    EXPECT_EQ(capture::pixel_store, picture);
    EXPECT_EQ(f.Picture1->geometry(), box);
    EXPECT_EQ(f.Picture1->image.size(), QSize(256, 240));

    // Saved over a bigger file of the same name, which goes entirely.
    {
        QFile big(saved("after.bmp"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // A million bytes, far more than the new file, so any leftover tail would show in the size
        // check.
        big.write(QByteArray(1000000, 'x'));
    }
    doubles.dialogs.answers.push_back(saved("after.bmp"));
    click(f.Command4);
    QFile file(saved("after.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray b = file.readAll();
    // The header is built from the kept 256 × 240 store, not from the newer 640 × 480 sizes.
    ASSERT_EQ(b.size(), static_cast<qsizetype>(54 + picture.size()));
    EXPECT_EQ(le32(b, 2), 54 + picture.size());
    EXPECT_EQ(le32(b, 18), 256u);
    EXPECT_EQ(static_cast<std::int32_t>(le32(b, 22)), -240);
    EXPECT_EQ(b.mid(54),
              QByteArray(reinterpret_cast<const char*>(picture.data()), static_cast<qsizetype>(picture.size())));
}

TEST_F(adjust_form5, sends_nothing_while_a_download_runs)
{
    // Opened during a download: the check waits for its end.
    adjust::set_download_running(true);
    adjust::Form5& f = open();
    EXPECT_TRUE(unit.log.empty());
    EXPECT_EQ(enabled(f), "00001");
    adjust::set_download_running(false);
    // The deferred check runs from the event loop once the download has ended.
    QCoreApplication::processEvents();
    EXPECT_EQ(commands(), (std::vector<sim::frame>{bytes({0x14, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A})}));
    EXPECT_EQ(f.Text1->toPlainText(), ready_text);
    EXPECT_EQ(enabled(f), "11101");

    // A download that starts later disables the sending buttons for its duration.
    adjust::set_download_running(true);
    // Only Command1 and Command2 go off; Command3 and Command5 stay on, and Command4 stays off as
    // before.
    EXPECT_EQ(enabled(f), "00101");
    adjust::set_download_running(false);
    EXPECT_EQ(enabled(f), "11101");
    // Still only the load's check: starting and ending a download sends nothing.
    EXPECT_EQ(commands().size(), 1u);
}

TEST_F(adjust_form5, one_modeless_instance_that_closing_unloads)
{
    adjust::show_form5();
    QPointer<adjust::Form5> first = adjust::form5();
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first->isModal());
    click(first->Command1);  // freeze
    // A second show returns the same window and sends no new load check.
    adjust::show_form5();
    EXPECT_EQ(adjust::form5(), first.data());
    EXPECT_EQ(commands().size(), 2u);  // one load, one freeze

    // Command5 closes the window, and the delete is deferred, so posted deletes are run before the
    // pointer is checked.
    click(first->Command5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(unit.picture.frozen);  // closing leaves the unit as it is
    EXPECT_EQ(commands().size(), 2u);

    // The new window starts in the unfrozen state even though the unit is still frozen, and it
    // runs a fresh check.
    adjust::show_form5();
    ASSERT_NE(adjust::form5(), nullptr);
    EXPECT_EQ(adjust::form5()->Command1->text(), live);
    EXPECT_EQ(capture::freeze_state, 0);
    EXPECT_EQ(commands().size(), 3u);
    EXPECT_EQ(commands().back()[0], 0x14);
}

// The cable pulled during the read-out: nothing more goes out, the lines read
// are kept, the one in hand with what came of it (here nothing: it is black),
// and the window is usable at once.
TEST_F(adjust_form5, a_unit_pulled_during_the_read_out_keeps_the_lines_read)
{
    struct pull_case {
        const char* when;
        std::size_t at_frame;  // of the read-out, 1 = the freeze
        bool frozen_before;
        std::int32_t lines_kept;  // -1: no picture was accepted, the store stays empty
    };
    for (const pull_case& c : {pull_case{"at the freeze", 1, false, -1}, pull_case{"at picture info", 2, true, -1},
                               pull_case{"at line 0", 3, false, 0}, pull_case{"at line 100", 103, true, 100},
                               pull_case{"at the last line", 482, false, 479}}) {
        SCOPED_TRACE(c.when);
        capture::pixel_store.clear();
        capture::picture_width = 0;
        capture::picture_height = 0;
        QPointer<adjust::Form5> f = &open();
        if (c.frozen_before) {
            click(f->Command1);
        }
        unit.log.clear();
        unit.picture.freeze_log.clear();
        // Fires when the log reaches the case's frame, so the pull comes right after that frame
        // went out.
        unit.trace = [&](const std::string&) {
            if (unit.log.size() == c.at_frame) {
                // Pulled and plugged straight back: the unit is there again
                // for anything that would still be sent.
                platform.unplug(unit);
                platform.plug_back(unit);
            }
        };
        click(f->Command2);
        unit.trace = nullptr;

        const auto sent = commands();
        // Nothing goes out after the frame that was in hand at the pull, not even the freeze
        // restore.
        ASSERT_EQ(sent.size(), c.at_frame);
        EXPECT_EQ(sent[0], bytes({0x16, 0x01, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}));
        EXPECT_EQ(f->Text1->toPlainText(), desktop::lost_unit_text());
        EXPECT_EQ(enabled(*f), "11111");
        // freeze_state keeps the value it had before the read-out.
        EXPECT_EQ(capture::freeze_state, c.frozen_before ? 1 : 0);
        EXPECT_EQ(f->Command1->text(), c.frozen_before ? frozen : live);
        if (c.lines_kept < 0) {
            EXPECT_TRUE(capture::pixel_store.empty());
            EXPECT_EQ(capture::picture_width, 0);  // no sizes were taken from a unit that was not there
            EXPECT_TRUE(f->Picture1->image.isNull());
        } else {
            expect_store_holds(unit.picture, c.lines_kept);
            const QColor background = f->palette().color(QPalette::Window);
            // The line in hand is drawn black, the line after it still shows the background, and
            // the line before it holds picture data.
            EXPECT_EQ(f->Picture1->image.pixelColor(320, c.lines_kept), QColor(Qt::black));
            if (c.lines_kept + 1 < 480) {
                EXPECT_EQ(f->Picture1->image.pixelColor(320, c.lines_kept + 1), background);
            }
            if (c.lines_kept > 0) {
                EXPECT_NE(f->Picture1->image.pixelColor(320, c.lines_kept - 1), background);
            }
        }

        // Plugged back, the next read-out sends its own frames and nothing else.
        unit.log.clear();
        click(f->Command2);
        const auto again = commands();
        // A full 640 × 480 read-out: 2 + 480 + 1 frames.
        ASSERT_EQ(again.size(), 2u + 480u + 1u);
        EXPECT_EQ(again.front()[0], 0x16);
        EXPECT_EQ(again[1][0], 0x14);
        EXPECT_EQ(again.back(), bytes({0x16, c.frozen_before ? 1 : 0, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}));
        EXPECT_EQ(f->Text1->toPlainText(), status_text(640, 480));
        expect_store_holds(unit.picture, 480);
        delete f.data();
    }
}

// A unit that stays connected but stops answering ends the read-out instead
// of costing a second per report; one late report is still pixel data.
TEST_F(adjust_form5, a_unit_that_stops_answering_ends_the_read_out)
{
    adjust::Form5& f = open();  // frame 1: the load's check
    unit.log.clear();
    unit.opt.stop_after_frames = 1 + 2 + 50;  // the freeze, picture info and lines 0 to 49 are answered
    click(f.Command2);

    const auto sent = commands();
    ASSERT_EQ(sent.size(), 2u + 51u + 1u);
    EXPECT_EQ(sent[52][0], 0x15);
    // The unit is still there: it gets its freeze state back.
    EXPECT_EQ(sent.back(), bytes({0x16, 0x00, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}));
    EXPECT_EQ(unit.picture.freeze_log, (std::vector<std::uint8_t>{1, 0}));
    EXPECT_EQ(f.Text1->toPlainText(), desktop::no_answer_text());
    EXPECT_EQ(enabled(f), "11111");
    EXPECT_EQ(f.Command1->text(), live);
    expect_store_holds(unit.picture, 50);
    // The line in hand ends the picture, black where nothing came.
    const QColor background = f.palette().color(QPalette::Window);
    EXPECT_EQ(f.Picture1->image.pixelColor(10, 50), QColor(Qt::black));
    EXPECT_EQ(f.Picture1->image.pixelColor(10, 51), background);
    EXPECT_NE(f.Picture1->image.pixelColor(10, 49), background);
}

TEST_F(adjust_form5, a_unit_silent_from_the_start_of_the_read_out_is_not_taken_for_one_without_a_picture)
{
    unit.picture.h = 249;
    unit.picture.v = 230;
    adjust::Form5& f = open();
    // A first accepted 256 × 240 read-out gives the store and sizes to compare against.
    click(f.Command2);
    const std::vector<std::uint8_t> picture = capture::pixel_store;
    unit.log.clear();
    unit.opt.silent = true;
    unit.picture.h = 633;
    unit.picture.v = 470;
    click(f.Command2);

    // The freeze, the info request that got no answer, and the restore: no line request goes out.
    EXPECT_EQ(commands(), (std::vector<sim::frame>{bytes({0x16, 0x01, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}),
                                                   bytes({0x14, 0x01, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}),
                                                   bytes({0x16, 0x00, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A})}));
    EXPECT_EQ(f.Text1->toPlainText(), desktop::no_answer_text());
    EXPECT_EQ(enabled(f), "11111");
    EXPECT_EQ(capture::picture_width, 256);  // the sizes of the last picture the unit told
    EXPECT_EQ(capture::picture_height, 240);
    EXPECT_EQ(capture::pixel_store, picture);
    EXPECT_EQ(f.Picture1->image.size(), QSize(256, 240));
}

// A report that does not come is taken as black and the read-out goes on; the
// reports after it in that line arrive one place early, as from a real unit.
TEST_F(adjust_form5, single_missing_reports_do_not_end_the_read_out)
{
    adjust::Form5& f = open();
    unit.log.clear();
    unit.replies_made = 0;
    constexpr std::uint32_t every = 31;  // at most one per 30-report line, never two in a row
    unit.opt.drop_every_nth_reply = every;
    click(f.Command2);

    EXPECT_EQ(commands().size(), 2u + 480u + 1u);
    EXPECT_EQ(f.Text1->toPlainText(), status_text(640, 480));
    // Reply 1 answers the freeze, reply 2 the picture info; report r of line y is reply 3 + 30 y + r.
    const auto served_byte = [&](std::int32_t y, int i) { return sim::picture_pixel(unit.picture, i / 3, y)[i % 3]; };
    int wrong = 0;
    int lines_with_a_gap = 0;
    for (std::int32_t y = 0; y < 480; ++y) {
        // gap is the report of line y whose reply was dropped, or 30 when none was.
        int gap = 30;
        for (int r = 0; r < 30; ++r) {
            if ((3 + 30 * y + r) % every == 0) {
                gap = r;
            }
        }
        lines_with_a_gap += gap < 30 ? 1 : 0;
        for (int i = 0; i < 640 * 3; ++i) {
            // 64 bytes per report, so byte i of the line came in report i / 64.
            const int report = i / 64;
            std::uint8_t want = served_byte(y, i);
            // With a drop, the line's 30th report never arrives and stays black.
            if (report == 29 && gap < 30) {
                want = 0;
            } else if (report >= gap) {
                want = served_byte(y, i + 64);
            }
            const int x = i / 3;
            const int c = i % 3;
            // The store is BGR, so colour c of pixel x sits at offset 2 − c.
            const std::uint8_t got = capture::pixel_store[(static_cast<std::size_t>(y) * 640 + x) * 3 + 2 - c];
            wrong += got == want ? 0 : 1;
        }
    }
    // About 480 × 30 / 31 ≈ 464 replies are dropped, at most one per line, so well over 400 lines
    // must have a gap.
    EXPECT_GT(lines_with_a_gap, 400);
    EXPECT_EQ(wrong, 0);
}

// The same read-out over a real socket, with a picture from a file.
TEST(adjust_form5_socket, read_out_of_a_file_picture)
{
    QTemporaryDir dir;
    QImage source(300, 200, QImage::Format_RGB888);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            // The pattern varies in x, in y and across the colours, so a swapped channel or
            // shifted line would show.
            source.setPixel(x, y, qRgb(x & 0xFF, y, (x * 7 + y * 3) & 0xFF));
        }
    }
    const QString png = dir.filePath("source.png");
    ASSERT_TRUE(source.save(png));

    testing_support::socket_units sockets;
    sim::unit& u = sockets.serve("unit");
    QString error;
    {
        // The lock is held while the unit's picture changes, because the serving side works with
        // the same unit.
        std::lock_guard lock(sockets.guard);
        ASSERT_TRUE(sim::load_picture_file(u.picture, png, error)) << error.toStdString();
    }
    devicelink::linux_platform platform;
    // The link runs through the Linux platform to the socket unit instead of the virtual unit the
    // fixture uses.
    testing_support::attach_link(platform);
    adjust::connected = 1;
    capture::pixel_store.clear();
    {
        // Built directly, not through show_form5; with connected set, its check has run by the
        // time it is constructed, leaving save off.
        adjust::Form5 f;
        ASSERT_EQ(enabled(f), "11101");
        click(f.Command2);
        EXPECT_EQ(f.Text1->toPlainText(), status_text(300, 200));
    }
    // The window was destroyed at the end of the block above, before the link is detached.
    testing_support::detach_link();
    sockets.stop();

    // 300 is already a multiple of 4, so the store has the picture's own size.
    EXPECT_EQ(capture::store_width, 300);
    EXPECT_EQ(capture::store_height, 200);
    expect_store_holds(u.picture, 200);
    EXPECT_EQ(u.picture.freeze_log, (std::vector<std::uint8_t>{1, 0}));
}

}  // namespace
