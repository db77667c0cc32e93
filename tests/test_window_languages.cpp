// Every window walked through its main flows and its failure texts in each
// language a desktop may ask for: English shows no Japanese and nothing
// clipped, Japanese and C show the windows' own texts, and the unit receives
// the same frames whatever the language.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adjust/busy.h"
#include "adjust/capture_window.h"
#include "adjust/main_window.h"
#include "adjust/remote_window.h"
#include "adjust/timing_window.h"
#include "adjust/windows.h"
#include "desktop/twips.h"
#include "devicelink/link.h"
#include "flash/flash.h"
#include "sim/inproc_platform.h"
#include "sim/unit.h"
#include "support/build_paths.h"
#include "support/caption_room.h"
#include "support/doubles.h"
#include "support/link_session.h"
#include "translations/language.h"
#include "update/mcu_dialog.h"
#include "update/update_window.h"

namespace {

// Flags any UTF-16 code unit in three ranges: CJK symbols, punctuation and kana (U+3000 to
// U+30FF), CJK ideographs (U+3400 to U+9FFF), and halfwidth and fullwidth forms (U+FF00 to
// U+FFEF). Characters outside the BMP come as surrogate pairs and are not matched.
bool has_japanese(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF)) {
            return true;
        }
    }
    return false;
}

// What one walk through the windows showed and sent.
struct walk {
    QStringList seen;                  // "step | window/control what: text"
    std::vector<std::string> clipped;  // texts wider than their room
    std::vector<sim::frame> frames;    // everything the units received, data frames too
};

// Appends to a walk it does not own, so the walk must outlive the walker. It adds one line per
// visible text and one entry per text wider than its room.
class walker {
public:
    explicit walker(walk& into) : out(into) {}

    // Every text of the window and its controls, and those that do not fit.
    void look(QWidget& window, const char* step)
    {
        // Each line starts with "step | WindowClass", so two languages produce the same prefixes
        // and only the texts after them differ. The Japanese and C walks are compared line by
        // line.
        const QString where =
            QString::fromLatin1(step) + QStringLiteral(" | ") + QString::fromLatin1(window.metaObject()->className());
        out.seen << where + QStringLiteral(" title: ") + window.windowTitle();
        // clipped_captions covers the window's captions. Line edits and plain-text edits are
        // measured below against their inner text area.
        for (const std::string& c : testing_support::clipped_captions(window)) {
            out.clipped.push_back(std::string(step) + ": " + c);
        }
        for (QWidget* w : window.findChildren<QWidget*>()) {
            // Controls hidden in this state are skipped, so each step records only what could be
            // seen at that moment.
            if (!w->isVisibleTo(&window)) {
                continue;
            }
            const QString at = where + u'/' + w->objectName();
            auto see = [&](const char* what, const QString& text) {
                // Empty texts add no line, so a control without an accessible name adds nothing in
                // any language.
                if (!text.isEmpty()) {
                    out.seen << at + u' ' + QLatin1String(what) + QStringLiteral(": ") + text;
                }
            };
            see("accessible name", w->accessibleName());
            see("accessible description", w->accessibleDescription());
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                see("text", b->text());
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                see("text", l->text());
            } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
                see("title", g->title());
            } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
                see("text", e->text());
                // A line edit's room is its contents width minus the style's frame width on each
                // side.
                room(at, e->fontMetrics(), e->text(),
                     e->contentsRect().width() - 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e));
            } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
                see("text", p->toPlainText());
                // Each line of a plain-text edit is measured on its own, so one long line is
                // reported even when the others fit. The room is the viewport width minus the
                // document margin on both sides.
                for (const QString& line : p->toPlainText().split(u'\n')) {
                    room(at, p->fontMetrics(), line,
                         p->viewport()->width() - 2 * static_cast<int>(p->document()->documentMargin()));
                }
            }
        }
    }

    // Records a text not shown on any control, such as a remote key face or a file dialog's title
    // and filter.
    void note(const char* step, const QString& what)
    {
        out.seen << QString::fromLatin1(step) + QStringLiteral(" | ") + what;
    }

private:
    // For example, a text needing 212 px where only 200 px are available adds the entry: at
    // "text": needs 212 px, has 200.
    void room(const QString& at, const QFontMetrics& fm, const QString& text, int width)
    {
        if (fm.horizontalAdvance(text) > width) {
            out.clipped.push_back(QStringLiteral("%1 \"%2\": needs %3 px, has %4")
                                      .arg(at, text)
                                      .arg(fm.horizontalAdvance(text))
                                      .arg(width)
                                      .toStdString());
        }
    }

    walk& out;
};

void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

// Copies every logged frame of a unit in order. It is called after the session scope ends, when
// the unit can receive no more frames.
void add_frames(walk& w, const sim::unit& u)
{
    for (const sim::logged_frame& f : u.log) {
        w.frames.push_back(f.bytes);
    }
}

// Resets the module-level state that windows leave behind: image buffer, flash address, connection
// flag, file paths, capture store and flags, and the download flag. This makes every walk, and
// every language, start from the same state, so their frames can be compared.
void fresh_module_state()
{
    flash::image_buffer.fill(0);
    flash::flash_address = 0;
    adjust::connected = 0;
    adjust::file_path.clear();
    capture::pixel_store.clear();
    capture::store_width = 0;
    capture::store_height = 0;
    capture::freeze_state = 0;
    capture::stop_request = 0;
    adjust::set_download_running(false);
    update::package_path.clear();
}

QString write_file(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return f.fileName();
}

// Byte i is (13·i + 29·seed) mod 256. For example, seed 4 gives 116, 129 and 142 for i = 0, 1 and
// 2, so every run and every language gets the same file contents.
QByteArray image_bytes(std::size_t n, int seed)
{
    QByteArray b(static_cast<qsizetype>(n), '\0');
    for (std::size_t i = 0; i < n; ++i) {
        b[static_cast<qsizetype>(i)] = static_cast<char>((i * 13 + static_cast<std::size_t>(seed) * 29) & 0xFF);
    }
    return b;
}

// vsadjust with a unit that answers: every window, a command file that is
// missing and one that loads, a timing change saved and loaded, remote keys,
// a picture frozen, read out, saved, refused and cut short.
void walk_vsadjust(walk& out, const QTemporaryDir& dir, testing_support::desktop_doubles& doubles)
{
    walker w(out);
    sim::unit unit;
    sim::inproc_platform platform;
    platform.add(unit);
    {
        const testing_support::link_session session(platform);
        devicelink::command_frame.fill(0);
        adjust::Form1 main;
        // main is on the stack, so delete-on-close must be off; otherwise close() would delete a
        // stack object.
        main.setAttribute(Qt::WA_DeleteOnClose, false);
        main.show();
        w.look(main, "connected");

        // Each pushed answer is used by the next file dialog a window opens, in push order. The
        // first one names a file that does not exist.
        doubles.dialogs.answers.push_back(dir.filePath(QStringLiteral("missing.bin")));
        click(main.Command10);
        w.look(main, "command file missing");
        doubles.dialogs.answers.push_back(write_file(dir, QStringLiteral("commands.bin"), image_bytes(300, 4)));
        click(main.Command10);
        w.look(main, "command file loaded");

        click(main.Command1);
        // Null checks let a missing window fail the test without stopping the rest of the walk.
        adjust::Form6* timing = adjust::form6();
        EXPECT_NE(timing, nullptr);
        if (timing != nullptr) {
            w.look(*timing, "timing");
            timing->bars[0]->setValue(7);
            timing->bars[4]->setValue(3);
            // The same path is answered twice, so the values written by Command1 are what Command2
            // reads back.
            doubles.dialogs.answers.push_back(dir.filePath(QStringLiteral("zova3_syc1.bin")));
            click(timing->Command1);
            doubles.dialogs.answers.push_back(dir.filePath(QStringLiteral("zova3_syc1.bin")));
            click(timing->Command2);
            w.look(*timing, "timing saved and loaded");
            timing->close();
        }

        click(main.Command2);
        adjust::Form2* remote = adjust::form2();
        EXPECT_NE(remote, nullptr);
        if (remote != nullptr) {
            w.look(*remote, "remote");
            for (const adjust::remote_button& b : adjust::remote_buttons) {
                w.note("remote key face", adjust::face_text(b));
            }
            // Presses every fifth button from index 1, so a sample of keys sends frames.
            for (std::size_t i = 1; i < remote->buttons.size(); i += 5) {
                click(remote->buttons[i]);
            }
            remote->close();
        }

        click(main.Command3);
        adjust::Form5* capture = adjust::form5();
        EXPECT_NE(capture, nullptr);
        if (capture != nullptr) {
            w.look(*capture, "capture ready");
            click(capture->Command1);
            w.look(*capture, "capture frozen");
            click(capture->Command1);
            click(capture->Command2);
            w.look(*capture, "capture read out");
            doubles.dialogs.answers.push_back(dir.filePath(QStringLiteral("shot")));
            click(capture->Command4);
            // With the signal off the read-out is refused. The flag is turned back on before the
            // next step.
            unit.picture.signal = false;
            click(capture->Command2);
            w.look(*capture, "capture refused");
            unit.picture.signal = true;
            // The stop point is set relative to frames_received, so the read-out is cut at the
            // same frame in every language.
            unit.opt.stop_after_frames = unit.frames_received + 1 + 2 + 20;
            click(capture->Command2);
            w.look(*capture, "capture cut short");
            capture->close();
        }
        main.close();
    }
    // The frames are collected after the session scope has closed.
    add_frames(out, unit);
}

// vsadjust with a unit that never answers, and with one whose FPGA is set
// for another configuration.
void walk_vsadjust_faults(walk& out)
{
    walker w(out);
    sim::unit silent;
    silent.opt.silent = true;
    sim::unit other_fpga;
    other_fpga.picture.fpga = 1;
    // Each unit gets its own platform and session in turn. The frames of both are appended after
    // the loop, silent unit first.
    for (sim::unit* u : {&silent, &other_fpga}) {
        sim::inproc_platform platform;
        platform.add(*u);
        const testing_support::link_session session(platform);
        devicelink::command_frame.fill(0);
        adjust::Form1 main;
        main.setAttribute(Qt::WA_DeleteOnClose, false);
        main.show();
        w.look(main, u == &silent ? "silent unit" : "other fpga");
        if (u == &other_fpga) {
            click(main.Command3);
            if (adjust::Form5* capture = adjust::form5()) {
                w.look(*capture, "capture with another fpga");
                capture->close();
            }
        }
        main.close();
    }
    add_frames(out, silent);
    add_frames(out, other_fpga);
}

// vsupdate: the example package with the microcontroller dialog, a package
// whose entry is missing, one that is no text, and a unit that is not there.
void walk_vsupdate(walk& out, const QTemporaryDir& dir, testing_support::desktop_doubles& doubles)
{
    walker w(out);
    sim::unit unit;
    sim::inproc_platform platform;
    platform.add(unit);
    {
        const testing_support::link_session session(platform);
        devicelink::command_frame.fill(0);
        update::Form1 form;
        form.show();
        w.look(form, "recognised");

        // Loading the example package from the source tree opens the microcontroller dialog, which
        // form2() must then return.
        doubles.dialogs.answers.push_back(testing_support::source_path("examples/example.z3b"));
        click(form.Command21);
        w.look(form, "example package");
        if (update::Form2* dialog = update::form2()) {
            w.look(*dialog, "microcontroller dialog");
            click(dialog->Command1);
            w.look(*dialog, "microcontroller written");
            delete dialog;
        } else {
            ADD_FAILURE() << "no microcontroller dialog";
        }

        // Package lines have the form download,FILE,&HADDRESS. These three packages cover a file
        // that does not exist, content that is not text, and an address the form refuses.
        doubles.dialogs.answers.push_back(
            write_file(dir, QStringLiteral("missing.z3b"), "download,nothere.bin,&HE8000\r\n"));
        click(form.Command21);
        w.look(form, "missing entry");
        doubles.dialogs.answers.push_back(write_file(dir, QStringLiteral("binary.z3b"), QByteArray("\0\1\2\3", 4)));
        click(form.Command21);
        w.look(form, "not a text package");
        write_file(dir, QStringLiteral("far.bin"), image_bytes(64, 2));
        doubles.dialogs.answers.push_back(
            write_file(dir, QStringLiteral("bad_address.z3b"), "download,far.bin,&HFFFFFFF\r\n"));
        click(form.Command21);
        w.look(form, "bad address");
        form.setAttribute(Qt::WA_DeleteOnClose, false);
    }
    add_frames(out, unit);

    // A second session with a silent unit gives a fresh window's "no unit" state.
    sim::unit silent;
    silent.opt.silent = true;
    sim::inproc_platform quiet;
    quiet.add(silent);
    const testing_support::link_session session(quiet);
    update::Form1 form;
    form.show();
    w.look(form, "no unit");
    add_frames(out, silent);
}

// The walk under the translation a desktop asking for `asked` gets.
walk walk_in(const language::request& asked)
{
    // Chooses among the embedded "windows" translations, with Japanese as the source language. A
    // null translator leaves the windows' own texts in place.
    const QString chosen =
        language::choose(asked, language::source::japanese, language::embedded_translations(QStringLiteral("windows")));
    const std::unique_ptr<QTranslator> translator = language::translator_for(QStringLiteral("windows"), chosen);
    if (translator) {
        // The translator is installed before any window is built and removed after the walk, so
        // the next language starts without it.
        QCoreApplication::installTranslator(translator.get());
    }
    walk out;
    {
        // State is reset before each program's walk, because each walk leaves module state set.
        fresh_module_state();
        QTemporaryDir dir;
        testing_support::desktop_doubles doubles(dir.path());
        walk_vsadjust(out, dir, doubles);
        fresh_module_state();
        walk_vsadjust_faults(out);
        fresh_module_state();
        walk_vsupdate(out, dir, doubles);
        walker w(out);
        // File dialog titles and filters are recorded too, so the no-Japanese check also covers
        // texts that never appear on a window.
        for (const desktop::file_request& r : doubles.dialogs.requests) {
            w.note("file dialog", r.title + QStringLiteral(" / ") + r.filter);
        }
    }
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
    }
    return out;
}

// Each request carries a locale name and a list of UI languages in preference order, as a desktop
// would report them.
const language::request japanese{QStringLiteral("ja_JP"), {"ja-JP", "ja-Jpan-JP", "ja"}};
const language::request english{QStringLiteral("en_US"), {"en-US", "en-Latn-US", "en"}};
const language::request c_locale{QStringLiteral("C"), {"C"}};

// A line matches if it ends with " text", contains " text" followed by a newline, or contains ":
// text" anywhere. For example, "capture frozen | Form5 title: Frozen" matches "Frozen".
bool any_contains(const QStringList& seen, const QString& text)
{
    for (const QString& s : seen) {
        if (s.endsWith(u' ' + text) || s.contains(u' ' + text + u'\n') || s.contains(QStringLiteral(": ") + text)) {
            return true;
        }
    }
    return false;
}

class window_languages : public ::testing::Test {
protected:
    // Installed once for the whole suite, before any window is shown, because captions are fitted
    // when a window is shown.
    static void SetUpTestSuite()
    {
        // As the programs do at start-up.
        desktop::fit_captions_on_show(*QCoreApplication::instance());
    }
};

TEST_F(window_languages, english_shows_no_japanese_and_nothing_clipped)
{
    const walk en = walk_in(english);
    // Requiring more than 100 lines guards against a walk that stopped early and would pass the
    // checks below with nothing to check.
    ASSERT_GT(en.seen.size(), 100);
    for (const QString& s : en.seen) {
        EXPECT_FALSE(has_japanese(s)) << s.toStdString();
    }
    EXPECT_EQ(en.clipped, std::vector<std::string>{});
    for (const char* text :
         {"ZOVA-3 connected", "ZOVA-3 not connected", "Cannot open the file", "Video Timing", "ZOVA-3 Remote", "Frozen",
          "No video input, or the input cannot be captured.", "ZOVA-3 is not responding.", "Update complete",
          "ZOVA-3 CPU Write", "ZOVA-3 not found.", "Volume Up", "Size Large", "24-bit Bitmap (*.bmp)"}) {
        EXPECT_TRUE(any_contains(en.seen, QString::fromUtf8(text))) << text;
    }
}

TEST_F(window_languages, japanese_and_c_show_the_windows_own_texts_and_every_language_sends_the_same_frames)
{
    const walk ja = walk_in(japanese);
    const walk c = walk_in(c_locale);
    const walk en = walk_in(english);
    // Japanese and C must give identical lines, meaning the C locale shows the windows' own texts.
    EXPECT_EQ(ja.seen, c.seen);
    for (const char* text :
         {"ＺＯＶＡ－３  Ｃｏｎｎｅｃｔ", "ＺＯＶＡ－３　No　Ｃｏｎｎｅｃｔ", "ファイル オープン　エラー",
          "入出力映像信号調整", "ZOVA-3　リモコン", "静止中", "入力映像が無いか、不適切です。",
          "ZOVA-3から応答がありません。", "アップデート　正常終了", "ZOVA-3 CPU書き込み", "ZOVA-3を認識できません。",
          "音量 大", "サイズ 大", "24ﾋﾞｯﾄ ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)"}) {
        EXPECT_TRUE(any_contains(ja.seen, QString::fromUtf8(text))) << text;
    }
    // Same steps, same controls, other words.
    EXPECT_EQ(ja.seen.size(), en.seen.size());

    // More than 1000 frames shows the walks really drove the units. Equal frame lists show that
    // the language changes no byte sent.
    ASSERT_GT(ja.frames.size(), 1000u);
    EXPECT_TRUE(ja.frames == c.frames);
    EXPECT_TRUE(ja.frames == en.frames);
}

}  // namespace
