/*
 * Drives the adjust, remote, capture and update windows with simulated keys against a virtual
 * unit, checking Tab order, visible focus, keyboard-only value entry and what the accessibility
 * layer reports. Each test builds its windows on the keyboard_access fixture, which adds desktop
 * doubles to the virtual unit test. activate must run before any keystroke, so the keys reach a
 * window that really holds the keyboard. Tests that count the unit's commands clear unit.log just
 * before the keys they measure, then read them back with commands().
 */
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "adjust/capture_window.h"
#include "adjust/main_window.h"
#include "adjust/profile_list.h"
#include "adjust/remote_window.h"
#include "adjust/timing_window.h"
#include "adjust/windows.h"
#include "desktop/accessibility.h"
#include "remote/keys.h"
#include "sim/timing.h"
#include "support/doubles.h"
#include "support/virtual_unit.h"
#include "update/mcu_dialog.h"
#include "update/update_window.h"

namespace {

using testing_support::bytes;
using timing::timing_parameters;

// Shows a window and gives it the keyboard, as a click on it would.
void activate(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The controls Tab visits from first, until it comes back to first.
std::vector<QWidget*> tab_chain(QWidget* first)
{
    // Focus starts on first as if Tab had reached it, and the chain records whatever widget
    // actually took the focus.
    first->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> chain{QApplication::focusWidget()};
    // The cap of 100 keys ends the walk if focus never returns to first, so the chain holds at
    // most 101 entries.
    for (int n = 0; n < 100; ++n) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The walk stops on first itself, not on chain[0], so a start widget that refuses focus
        // makes the walk run to the cap.
        if (QApplication::focusWidget() == first) {
            break;
        }
        chain.push_back(QApplication::focusWidget());
    }
    return chain;
}

// Gives the name a screen reader would speak, or an empty string when Qt has no accessible
// interface for w.
QString accessible_name(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a != nullptr ? a->text(QAccessible::Name) : QString();
}

// Gives NoRole when Qt has no accessible interface for w, so a missing interface shows up as a
// failed role comparison.
QAccessible::Role accessible_role(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a != nullptr ? a->role() : QAccessible::NoRole;
}

// Each test gets a fresh virtual unit from the base fixture, plus desktop doubles whose dialog
// answers and ending-call count the tests set and read.
class keyboard_access : public testing_support::virtual_unit_test {
protected:
    void TearDown() override
    {
        // The timing window is not owned by any test but is reached through form6(), so it is
        // closed and deleted here to keep it from staying alive after the test.
        if (adjust::Form6* f = adjust::form6()) {
            f->close();
            delete f;
        }
        virtual_unit_test::TearDown();
    }
    adjust::Form6& open_timing()
    {
        // Returns the window that show_form6 made current; a null form6() is reported as a test
        // failure.
        adjust::show_form6();
        EXPECT_NE(adjust::form6(), nullptr);
        return *adjust::form6();
    }
    testing_support::desktop_doubles doubles;
};

// Walks each window's Tab cycle in turn, activating each window first so its Tab keys reach it.
TEST_F(keyboard_access, tab_goes_through_each_window_in_its_reading_order)
{
    adjust::Form1 main;
    activate(main);
    EXPECT_EQ(tab_chain(main.Text1),
              (std::vector<QWidget*>{main.Text1, main.Command10, main.Command1, main.Command2, main.Command3}));

    adjust::Form6& timing = open_timing();
    activate(timing);
    std::vector<QWidget*> expected;
    // The controls are found by object name, so a renamed control gives a null entry and the
    // chains no longer match.
    for (const char* name : {"h2pos", "v2pos", "h2size", "v2size", "clamp_start", "clamp_width", "hst", "vst", "hsw",
                             "vsw", "ph1pos", "pv1pos", "ph1size", "pv1size"}) {
        // Each bar, then its value box.
        expected.push_back(timing.findChild<QScrollBar*>(QString::fromLatin1(name)));
        expected.push_back(timing.findChild<QLineEdit*>(QString::fromLatin1(name) + QStringLiteral("_txt")));
    }
    expected.push_back(timing.Command1);
    expected.push_back(timing.Command2);
    // The profile list after them; with no profile chosen its buttons for one are passed by.
    expected.push_back(timing.profiles->list);
    expected.push_back(timing.profiles->save_as);
    expected.push_back(timing.profiles->match);
    EXPECT_EQ(tab_chain(timing.h2pos), expected);

    adjust::Form2 remote;
    activate(remote);
    // The remote's chain starts on its first key and is then compared by key number rather than by
    // pointer.
    const std::vector<QWidget*> remote_chain = tab_chain(remote.buttons[0]);
    std::vector<int> numbers;
    for (QWidget* w : remote_chain) {
        // The number is what follows "Command" in the object name: for Command17, mid(7) leaves
        // "17", which gives 17.
        numbers.push_back(w->objectName().mid(QStringLiteral("Command").size()).toInt());
    }
    // The expected keys follow the reading order of the remote's layout, which is not the numeric
    // order of their names.
    EXPECT_EQ(numbers, (std::vector<int>{18, 17, 19, 33, 34, 35, 36, 29, 30, 31, 32, 20, 21, 27, 24, 22, 25, 26,
                                         23, 28, 15, 14, 5,  6,  7,  8,  1,  2,  3,  4,  9,  10, 11, 12, 13, 16}));

    update::Form1 updater;
    activate(updater);
    EXPECT_EQ(tab_chain(updater.Text1),
              (std::vector<QWidget*>{updater.Text1, updater.Text2, updater.Command21, updater.Command1}));

    // Left to right along the buttons, then the message; Tab passes disabled buttons by.
    auto enabled_only = [](std::vector<QWidget*> ws) {
        // Only buttons disabled when the window opens are dropped, so the expected list follows
        // whatever each window enables at start.
        std::erase_if(ws, [](QWidget* w) { return !w->isEnabled(); });
        return ws;
    };
    adjust::Form5 capture;
    activate(capture);
    EXPECT_EQ(tab_chain(capture.Command5), enabled_only({capture.Command5, capture.Text1, capture.Command1,
                                                         capture.Command2, capture.Command3, capture.Command4}));

    update::Form2 mcu;
    activate(mcu);
    EXPECT_EQ(tab_chain(mcu.Text1), enabled_only({mcu.Text1, mcu.Command1, mcu.Command3, mcu.Command2}));
}

// Tab from a bar lands in its value box with the value selected: a value is
// typed over it and sent without a mouse.
TEST_F(keyboard_access, a_value_is_typed_after_tab_from_its_bar)
{
    adjust::Form6& form = open_timing();
    activate(form);
    // Giving focus to the bar and then pressing a real Tab means the box receives a Tab focus-in,
    // and that is what makes a line edit select all its text.
    form.v2pos->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.v2pos, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.v2pos_txt);
    EXPECT_EQ(form.v2pos_txt->selectedText(), form.v2pos_txt->text());
    unit.log.clear();
    // The typed digits replace the selected text, so the box holds 1234 and not the old value with
    // digits appended.
    QTest::keyClicks(form.v2pos_txt, QStringLiteral("1234"));
    // Return commits the value: the bar moves to it and the unit's 12-bit timing value at entry 6
    // becomes 1234.
    QTest::keyClick(form.v2pos_txt, Qt::Key_Return);
    EXPECT_EQ(form.v2pos->value(), 1234);
    EXPECT_EQ(sim::timing_value12(unit.timing, 6), 1234u);
    EXPECT_EQ(commands().size(), 2u);
}

// Every control Tab reaches looks different while it has the focus: the
// value boxes and buttons themselves, a bar by its underlined label.
TEST_F(keyboard_access, focus_shows_on_every_control_of_the_timing_window)
{
    adjust::Form6& form = open_timing();
    activate(form);
    const std::vector<QWidget*> chain = tab_chain(form.h2pos);
    // Bars and boxes, the two file buttons, then the profile list's enabled controls.
    ASSERT_EQ(chain.size(), 2 * timing_parameters.size() + 2 + 3);
    EXPECT_EQ(chain.back(), form.profiles->match);
    // A bar is judged by its label, found at the bar's own index in labels; every other control is
    // judged by its own picture.
    auto shown_by = [&](QWidget* control) -> QWidget* {
        const auto bar = std::find(form.bars.begin(), form.bars.end(), control);
        return bar != form.bars.end() ? static_cast<QWidget*>(form.labels[bar - form.bars.begin()]) : control;
    };
    for (std::size_t k = 0; k < chain.size(); ++k) {
        QWidget* control = chain[k];
        // The control half a cycle away takes the focus for the unfocused picture; with 33
        // controls, control 0 is compared while control 16 is focused.
        QWidget* elsewhere = chain[(k + chain.size() / 2) % chain.size()];
        SCOPED_TRACE(control->objectName().toStdString());
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
        // grab renders the widget offscreen, so the two images differ only if its focus state
        // changes how it is drawn.
        const QImage focused = shown_by(control)->grab().toImage();
        elsewhere->setFocus(Qt::TabFocusReason);
        const QImage unfocused = shown_by(control)->grab().toImage();
        EXPECT_NE(focused, unfocused);
    }
}

// The remote opens on the first key that sends, so Space sends it; the
// power key is still there, one Shift+Tab back.
TEST_F(keyboard_access, the_remote_opens_with_the_focus_on_the_first_key_that_sends)
{
    adjust::Form2 remote;
    activate(remote);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), QStringLiteral("Command17"));
    unit.log.clear();
    QTest::keyClick(focused, Qt::Key_Space);
    // Space on this key must not reach the ending double, which the power key calls in
    // space_presses_the_focused_button.
    EXPECT_EQ(doubles.ending.calls, 0);
    const auto got = commands();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][0], 0x13);
    // The expected code is looked up by the key name "status" instead of being written as a
    // number.
    EXPECT_EQ(got[0][1], remote::key_code("status"));
    QTest::keyClick(focused, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Command18"));
}

TEST_F(keyboard_access, arrow_keys_step_a_timing_bar_and_each_step_is_written_and_applied)
{
    // Each case names a bar, the keys pressed on it and their net change; Right steps the value up
    // by one and Left steps it down by one.
    struct step_case {
        const char* bar;
        std::vector<Qt::Key> keys;
        int change;
    };
    const std::vector<step_case> cases{
        {"h2pos", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}, +1},
        {"clamp_width", {Qt::Key_Left, Qt::Key_Left}, -2},
        {"pv1size", {Qt::Key_Right}, +1},
    };
    // Two 12-bit timing values are seeded on the unit before the window opens, so the window reads
    // them as its starting values.
    sim::set_timing_value12(unit.timing, 2, 300);
    sim::set_timing_value12(unit.timing, 66, 4000);
    adjust::Form6& form = open_timing();
    activate(form);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bar);
        // Index of the named parameter in timing_parameters; the same index selects its bar, label
        // and value box.
        const std::size_t i = static_cast<std::size_t>(
            std::find_if(timing_parameters.begin(), timing_parameters.end(),
                         [&](const timing::timing_parameter& p) { return std::string(p.name) == c.bar; }) -
            timing_parameters.begin());
        const timing::timing_parameter& p = timing_parameters[i];
        QScrollBar* bar = form.bars[i];
        // 8-bit bars are first set to 100; that change is written to the unit too, which is why
        // the log is cleared only afterwards.
        if (p.bits == 8) {
            bar->setValue(100);  // room to step down; written like any change
        }
        const int before = bar->value();
        unit.log.clear();
        bar->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), bar);
        // The bar draws no focus mark; its label, underlined, shows where the keys go.
        for (std::size_t k = 0; k < form.labels.size(); ++k) {
            EXPECT_EQ(form.labels[k]->font().underline(), k == i) << k;
        }
        for (const Qt::Key k : c.keys) {
            QTest::keyClick(bar, k);
        }
        // For h2pos, Right, Right, Left gives before + 1; for clamp_width, two Lefts give before −
        // 2.
        const int after = before + c.change;
        EXPECT_EQ(bar->value(), after);
        EXPECT_EQ(form.texts[i]->text(), QString::number(after));
        // A 12-bit value is read starting at its low entry, and an 8-bit one as the single byte at
        // low_entry.
        const unsigned on_unit =
            p.bits == 12 ? sim::timing_value12(unit.timing, p.low_entry) : sim::timing_byte(unit.timing, p.low_entry);
        EXPECT_EQ(on_unit, static_cast<unsigned>(after));
        // One block write and one apply per key, as a click on an arrow sends.
        const auto got = commands();
        ASSERT_EQ(got.size(), 2 * c.keys.size());
        // Address of the parameter's low entry on the unit, carried low byte first in bytes 2 and
        // 3: an address of 0x1234 appears as 0x34, then 0x12.
        const int address = unit.timing.base + p.low_entry;
        for (std::size_t n = 0; n < got.size(); n += 2) {
            EXPECT_EQ(got[n][0], 0x11);
            EXPECT_EQ(got[n][2], address & 0xFF);
            EXPECT_EQ(got[n][3], address >> 8);
            EXPECT_EQ(got[n + 1][0], 0x12);
        }
    }
}

TEST_F(keyboard_access, space_presses_the_focused_button)
{
    adjust::Form2 remote;
    activate(remote);
    // Finds a remote key by the number in its object name, so 21 gives Command21.
    auto button = [&](int number) { return remote.findChild<QPushButton*>(QStringLiteral("Command%1").arg(number)); };
    unit.log.clear();
    // Each key gets focus and then Space, so every press sends one command carrying that key's
    // code in its second byte.
    for (const int number : {21, 5}) {  // ▲ 0x0C, ガイド 0x4B
        button(number)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button(number), Qt::Key_Space);
    }
    const auto got = commands();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][0], 0x13);
    EXPECT_EQ(got[0][1], 0x0C);
    EXPECT_EQ(got[1][0], 0x13);
    EXPECT_EQ(got[1][1], 0x4B);

    // A focused key is drawn outlined: its icon's Active picture differs from its Normal one.
    for (QPushButton* key : remote.buttons) {
        const QIcon icon = key->icon();
        EXPECT_NE(icon.pixmap(key->iconSize(), QIcon::Active).toImage(),
                  icon.pixmap(key->iconSize(), QIcon::Normal).toImage())
            << key->objectName().toStdString();
    }

    // Space on the power key calls the ending double once and sends nothing, so the count stays at
    // the two commands sent earlier.
    button(18)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button(18), Qt::Key_Space);
    EXPECT_EQ(doubles.ending.calls, 1);
    EXPECT_EQ(commands().size(), 2u);
}

TEST_F(keyboard_access, screen_readers_hear_what_each_control_is)
{
    desktop::install_accessibility();
    adjust::Form6& timing = open_timing();
    for (std::size_t i = 0; i < timing_parameters.size(); ++i) {
        const QString name = QString::fromLatin1(timing_parameters[i].name);
        // Each bar and its value box take the parameter's name as their accessible name, and the
        // bar reports its live value through the value interface.
        EXPECT_EQ(accessible_name(timing.bars[i]), name);
        EXPECT_EQ(accessible_role(timing.bars[i]), QAccessible::ScrollBar);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(timing.bars[i]);
        ASSERT_NE(a->valueInterface(), nullptr);
        EXPECT_EQ(a->valueInterface()->currentValue().toInt(), timing.bars[i]->value());
        EXPECT_EQ(accessible_name(timing.texts[i]), name);
    }

    adjust::Form2 remote;
    std::set<QString> names;
    for (std::size_t i = 0; i < adjust::remote_buttons.size(); ++i) {
        const QString name = accessible_name(remote.buttons[i]);
        EXPECT_FALSE(name.isEmpty()) << i;
        // insert returns false as its second member for a name already in the set, so two keys
        // with the same name fail here.
        EXPECT_TRUE(names.insert(name).second) << name.toStdString();
        EXPECT_EQ(accessible_role(remote.buttons[i]), QAccessible::Button);
    }
    EXPECT_EQ(accessible_name(remote.findChild<QPushButton*>(QStringLiteral("Command18"))), QStringLiteral("電源"));
    EXPECT_EQ(accessible_name(remote.findChild<QPushButton*>(QStringLiteral("Command11"))), QStringLiteral("音量 大"));
    EXPECT_EQ(accessible_name(remote.findChild<QPushButton*>(QStringLiteral("Command14"))),
              QStringLiteral("サイズ 大"));
    // Arrows in words, which every speech engine can say.
    for (const auto& [button, name] : std::vector<std::pair<const char*, const char*>>{
             {"Command21", "上"}, {"Command28", "右下"}, {"Command2", "上/左"}, {"Command3", "下/右"}}) {
        EXPECT_EQ(accessible_name(remote.findChild<QPushButton*>(QString::fromLatin1(button))),
                  QString::fromUtf8(name));
    }

    adjust::Form1 main;
    adjust::Form5 capture;
    update::Form1 updater;
    update::Form2 mcu;
    const std::vector<std::pair<QWidget*, QString>> named{
        {main.Text1, QStringLiteral("接続状態")},      {capture.Picture1, QStringLiteral("キャプチャー画像")},
        {capture.Text1, QStringLiteral("メッセージ")}, {updater.Text1, QStringLiteral("状態")},
        {updater.Text2, QStringLiteral("メッセージ")}, {updater.Picture1, QStringLiteral("進行状況")},
        {mcu.Text1, QStringLiteral("案内")},
    };
    for (const auto& [w, name] : named) {
        EXPECT_EQ(accessible_name(w), name);
    }
    // The updater's Picture1 must be exposed as a progress bar rather than as an image.
    EXPECT_EQ(accessible_role(updater.Picture1), QAccessible::ProgressBar);

    // Each window is heard as a window, by its title.
    for (QWidget* window : std::initializer_list<QWidget*>{&main, &timing, &remote, &capture, &updater, &mcu}) {
        EXPECT_EQ(accessible_role(window), QAccessible::Window) << window->metaObject()->className();
        EXPECT_EQ(accessible_name(window), window->windowTitle());
    }

    // Nothing that takes the keyboard is left nameless, nor any group of controls.
    for (QWidget* window : std::initializer_list<QWidget*>{&main, &timing, &remote, &capture, &updater, &mcu}) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // A widget counts as taking the keyboard when its focus policy includes Tab focus;
            // group boxes are checked whatever their policy.
            if ((w->focusPolicy() & Qt::TabFocus) != 0 || qobject_cast<QGroupBox*>(w) != nullptr) {
                EXPECT_FALSE(accessible_name(w).isEmpty())
                    << window->metaObject()->className() << "/" << w->objectName().toStdString();
            }
        }
    }
}

// The updater's bar tells a screen reader how far a download has come: its
// value, read while the download runs, climbs in whole percents to the end.
TEST_F(keyboard_access, the_updater_bar_is_heard_as_a_progress_bar_that_climbs)
{
    desktop::install_accessibility();
    QTemporaryDir dir;
    QFile image(dir.filePath("image.bin"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    // A 64 KiB image of filler bytes gives the download enough work for the reader to see many
    // distinct values.
    image.write(QByteArray(64 * 1024, '\x5A'));
    image.close();
    QFile package(dir.filePath("update.z3b"));
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write("download,image.bin,&H100000\r\n");
    package.close();

    update::Form1 form;
    form.show();
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form.Picture1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    // With no children, the bar is heard as one value instead of as its parts.
    EXPECT_EQ(bar->childCount(), 0);
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->minimumValue().toInt(), 0);
    EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 100);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 0);

    // Read as a screen reader would, whenever the download lets events run.
    std::vector<int> read;
    QTimer reader;
    // A zero-interval timer fires each time the event loop runs, so values are sampled only while
    // the update lets events through.
    reader.setInterval(0);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        const int value = bar->valueInterface()->currentValue().toInt();
        // Only changes are kept, so a list in sorted order means the value never went down.
        if (read.empty() || read.back() != value) {
            read.push_back(value);
        }
    });
    reader.start();
    // The file dialog double answers the click's request for a file with the package's path.
    doubles.dialogs.answers.push_back(package.fileName());
    // The click returns only after the update has run, so every sample is taken during the click
    // and stopping the timer afterwards ends the sampling.
    QTest::mouseClick(form.Command21, Qt::LeftButton);
    reader.stop();

    EXPECT_EQ(form.Text1->text(), QStringLiteral("アップデート　正常終了"));
    // At least 20 distinct readings, in rising order, ending between 95 and 100.
    EXPECT_GE(read.size(), 20u);
    EXPECT_TRUE(std::is_sorted(read.begin(), read.end()));
    EXPECT_GE(read.back(), 95);
    EXPECT_LE(read.back(), 100);
}

}  // namespace
