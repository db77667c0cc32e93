/*
 * Drives the timing adjustment window against a virtual unit and checks the frames it sends, what
 * its controls show, what the shared timing table holds and which files end up on disk. Each test
 * opens the window the way the main window does, clears the unit's log, then acts on bars, value
 * boxes or buttons. It compares the log with frames built from the table. Dialogs, messages and
 * the documents folder come from desktop doubles rooted in a temporary folder. Cable pulls are
 * staged inside the unit's trace hook, which runs as each frame arrives.
 */
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest/QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <memory>
#include <random>

#include "adjust/busy.h"
#include "adjust/timing_window.h"
#include "adjust/windows.h"
#include "devicelink/link.h"
#include "sim/timing.h"
#include "support/doubles.h"
#include "support/virtual_unit.h"
#include "translations/language.h"

namespace {

using testing_support::bytes;
using timing::timing_parameters;
using timing::timing_table;

// Finds a parameter's index in timing_parameters by name; a name not in the list gives the list's
// size.
std::size_t index_of(const char* name)
{
    const auto it = std::find_if(timing_parameters.begin(), timing_parameters.end(),
                                 [&](const timing::timing_parameter& p) { return std::string(p.name) == name; });
    return static_cast<std::size_t>(it - timing_parameters.begin());
}

// Reads a parameter from the unit's own area, as a 12-bit value starting at low_entry or as one
// byte, so it can be compared with what the window shows.
unsigned unit_value(const sim::unit& u, const timing::timing_parameter& p)
{
    return p.bits == 12 ? sim::timing_value12(u.timing, p.low_entry) : sim::timing_byte(u.timing, p.low_entry);
}

// Builds the frame expected for the four-entry block at table index k: the code, a zero, the
// address low byte first, then entries k to k + 3 as the table holds them now. For example, k = 18
// at address 0x0152 gives code, 0, 0x52, 0x01, table[18..21].
sim::frame block_frame(int code, std::uint16_t address, int k)
{
    return bytes({code, 0, address & 0xFF, address >> 8, timing_table[k], timing_table[k + 1], timing_table[k + 2],
                  timing_table[k + 3]});
}

// Each test starts with a zeroed table and base and a valid temporary folder. It ends with any
// open window closed, so its leave frame goes out before the virtual unit's own teardown.
class adjust_form6 : public testing_support::virtual_unit_test {
protected:
    void SetUp() override
    {
        virtual_unit_test::SetUp();
        // The table and the base are shared state that outlives a test, so both are reset here.
        timing_table.fill(0);
        timing::timing_base = {0, 0};
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        close_form();
        virtual_unit_test::TearDown();
    }

    // Opens the window as the main window's button does; the log starts empty.
    adjust::Form6& open()
    {
        adjust::show_form6();
        EXPECT_NE(adjust::form6(), nullptr);
        return *adjust::form6();
    }
    void close_form()
    {
        // form6() gives the one open window or null. The window is deleted right after it closes,
        // so a later form6() gives null again.
        if (adjust::Form6* f = adjust::form6()) {
            f->close();
            delete f;
        }
    }
    // This is the address where the virtual unit placed its timing area, used to build the
    // expected frame addresses.
    std::uint16_t base() const { return unit.timing.base; }
    // The unit's timing area, entries 0 to n - 1.
    std::vector<std::uint8_t> unit_area(std::size_t n) const
    {
        std::vector<std::uint8_t> out;
        for (std::size_t k = 0; k < n; ++k) {
            out.push_back(sim::timing_byte(unit.timing, k));
        }
        return out;
    }
    QString file(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
    void write_file(const QString& path, const QByteArray& content) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QTemporaryDir folder;
    // The doubles use the temporary folder as the documents folder, which is where the file
    // dialogs first start.
    testing_support::desktop_doubles doubles{folder.path()};
};

TEST_F(adjust_form6, opening_enters_reads_eighty_entries_and_shows_them_without_writing)
{
    // A base at the top of its page: the reads carry into the high byte.
    for (const std::uint16_t b : {std::uint16_t{0x0140}, std::uint16_t{0x02F0}}) {
        // Moving the unit's area to b means the window can only learn the base from the unit
        // itself.
        sim::place_timing_area(unit.timing, b);
        sim::set_timing_value12(unit.timing, 10, 0);  // h2size: stays at its start value
        unit.log.clear();
        adjust::Form6& form = open();

        // Expected frames: one enter frame, then ten reads of eight entries at b, b + 8, …, b +
        // 72. For b = 0x02F0, the read at b + 16 = 0x0300 is the first one in page 3.
        std::vector<sim::frame> expected{bytes({0x0F, 0x01})};
        for (int i = 0; i < 80; i += 8) {
            const int a = b + i;
            expected.push_back(bytes({0x10, 0x00, a & 0xFF, a >> 8}));
        }
        const auto got = commands();
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t n = 0; n < got.size(); ++n) {
            const std::size_t checked = n == 0 ? 2 : 4;  // the rest are kept bytes
            EXPECT_TRUE(std::equal(expected[n].begin(), expected[n].begin() + checked, got[n].begin())) << n;
        }
        EXPECT_EQ(timing::timing_base, (std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(b & 0xFF),
                                                                    static_cast<std::uint8_t>(b >> 8)}));
        // Only the 80 entries that were read come from the unit; entries 80 and above keep the
        // zero the fixture wrote.
        EXPECT_EQ(std::vector<std::uint8_t>(timing_table.begin(), timing_table.begin() + 80), unit_area(80));
        EXPECT_TRUE(std::all_of(timing_table.begin() + 80, timing_table.end(), [](std::uint8_t v) { return v == 0; }));
        for (std::size_t i = 0; i < timing_parameters.size(); ++i) {
            const unsigned v = unit_value(unit, timing_parameters[i]);
            EXPECT_EQ(form.bars[i]->value(), static_cast<int>(v)) << timing_parameters[i].name;
            // A zero shows as three zeros, while any other value shows as plain digits.
            EXPECT_EQ(form.texts[i]->text(), v == 0 ? QStringLiteral("000") : QString::number(v));
        }
        EXPECT_EQ(form.h2size_txt->text(), QStringLiteral("000"));
        EXPECT_TRUE(unit.timing.in_timing_mode);
        EXPECT_TRUE(unit.timing.writes.empty());

        form.close();
        // Closing sends the leave frame as the last command.
        EXPECT_EQ(commands().back()[0], 0x0F);
        EXPECT_EQ(commands().back()[1], 0x00);
        EXPECT_FALSE(unit.timing.in_timing_mode);
        delete adjust::form6();
    }
}

TEST_F(adjust_form6, a_change_crossing_255_travels_in_one_block_then_is_applied)
{
    // h2pos is a 12-bit value with its low byte in entry 2 and its upper bits in entry 4; here it
    // starts at 255.
    sim::set_timing_value12(unit.timing, 2, 255);
    adjust::Form6& form = open();
    unit.log.clear();
    // 256 = 0x100, so entry 2 becomes 0x00 and entry 4 becomes 0x01. Both lie in the block that
    // starts at entry 2, so a single write carries them.
    form.h2pos->setValue(256);

    EXPECT_EQ(form.h2pos_txt->text(), QStringLiteral("256"));
    EXPECT_EQ(timing_table[2], 0x00);
    EXPECT_EQ(timing_table[4], 0x01);
    const std::uint16_t a = base() + 2;
    // The block's other entries, 3 and 5, go out exactly as the table holds them.
    const sim::frame write = bytes({0x11, 0x00, a & 0xFF, a >> 8, 0x00, timing_table[3], 0x01, timing_table[5]});
    // The apply frame repeats the block with only the code changed.
    sim::frame apply = write;
    apply[0] = 0x12;
    EXPECT_EQ(commands(), (std::vector<sim::frame>{write, apply}));
    EXPECT_EQ(sim::timing_value12(unit.timing, 2), 256u);
    ASSERT_EQ(unit.timing.applies.size(), 1u);
    // After the apply, the unit's active set matches its area.
    EXPECT_EQ(unit.timing.active, unit.timing.area);
}

TEST_F(adjust_form6, each_parameter_writes_its_own_block_and_clamp_start_carries_clamp_width)
{
    adjust::Form6& form = open();
    for (std::size_t i = 0; i < timing_parameters.size(); ++i) {
        const timing::timing_parameter& p = timing_parameters[i];
        unit.log.clear();
        // 0xABC uses all 12 bits and 0x5D fits in 8, so every parameter gets a value its bar can
        // take, and both bytes of a 12-bit value change.
        const int value = p.bits == 12 ? 0xABC : 0x5D;
        form.bars[i]->setValue(value);
        const std::uint16_t a = base() + p.low_entry;
        // block_frame reads the table after the change, so the expected block carries the new
        // value together with its neighbours.
        sim::frame apply = block_frame(0x12, a, p.low_entry);
        EXPECT_EQ(commands(), (std::vector<sim::frame>{block_frame(0x11, a, p.low_entry), apply})) << p.name;
        EXPECT_EQ(unit_value(unit, p), static_cast<unsigned>(value)) << p.name;
    }
    // clamp_start's block is entries 18 to 21: clamp_width rides along in byte 6.
    unit.log.clear();
    // The loop above set clamp_width to 0x5D, and its entry 20 is byte 6 of this block, so the
    // write carries it unchanged.
    form.clamp_start->setValue(7);
    ASSERT_EQ(commands().size(), 2u);
    EXPECT_EQ(commands()[0][2], (base() + 18) & 0xFF);
    EXPECT_EQ(commands()[0][4], 7);
    EXPECT_EQ(commands()[0][6], 0x5D);
    // After every change the unit's first 80 entries match the table, which shows no block carried
    // stale neighbours.
    EXPECT_EQ(unit_area(80), std::vector<std::uint8_t>(timing_table.begin(), timing_table.begin() + 80));
}

TEST_F(adjust_form6, a_value_already_in_the_table_is_shown_but_not_sent)
{
    adjust::Form6& form = open();
    unit.log.clear();
    // The box is given text that no value produces, so seeing "77" afterwards proves the window
    // refreshed it.
    form.h2pos_txt->setText(QStringLiteral("typed"));
    timing_table[2] = 77;
    timing_table[4] = 0;
    // With 77 in entry 2 and 0 in entry 4, the table already holds h2pos = 77, so no write or
    // apply is sent, yet the box is still updated.
    form.h2pos->setValue(77);
    EXPECT_EQ(form.h2pos_txt->text(), QStringLiteral("77"));
    EXPECT_TRUE(commands().empty());
}

// A number typed into a value box and Return moves the bar, with the bar's
// own frames; anything the bar could not take puts the unit's value back and
// sends nothing, as do Escape and leaving the box.
TEST_F(adjust_form6, a_typed_value_goes_through_the_bar_and_anything_else_is_put_back)
{
    sim::set_timing_value12(unit.timing, 2, 255);
    adjust::Form6& form = open();
    form.show();
    form.activateWindow();
    // Key events need the window to be active, so the test waits for that before typing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    unit.log.clear();
    QTest::mouseClick(form.h2pos_txt, Qt::LeftButton);
    form.h2pos_txt->selectAll();
    // The leading space is accepted: " 256" is taken as 256.
    QTest::keyClicks(form.h2pos_txt, QStringLiteral(" 256"));
    QTest::keyClick(form.h2pos_txt, Qt::Key_Return);
    EXPECT_EQ(form.h2pos->value(), 256);
    EXPECT_EQ(form.h2pos_txt->text(), QStringLiteral("256"));
    const std::uint16_t a = base() + 2;
    const sim::frame write = bytes({0x11, 0x00, a & 0xFF, a >> 8, 0x00, timing_table[3], 0x01, timing_table[5]});
    sim::frame apply = write;
    apply[0] = 0x12;
    EXPECT_EQ(commands(), (std::vector<sim::frame>{write, apply}));
    EXPECT_EQ(sim::timing_value12(unit.timing, 2), 256u);

    // The same change made by the bar sends the same frames.
    const std::vector<sim::frame> typed = commands();
    // Going back to 255 first lets the bar repeat exactly the same change, so its frames can be
    // compared with the typed ones.
    form.h2pos->setValue(255);
    unit.log.clear();
    form.h2pos->setValue(256);
    EXPECT_EQ(commands(), typed);

    struct typed_case {
        const char* parameter;
        QString text;
    };
    // Every case is either out of the bar's range or not plain decimal. 4096 is one past 12 bits
    // and 256 is one past 8 bits. The rest are a hex form, an exponent, a sign, a trailing letter
    // and empty text.
    const typed_case put_back[] = {
        {"h2pos", "9999"}, {"h2pos", "4096"}, {"h2pos", "-1"}, {"h2pos", "abc"}, {"h2pos", ""},
        {"h2pos", "12x"},  {"h2pos", "0x10"}, {"hsw", "256"},  {"hsw", "1e2"},
    };
    for (const typed_case& c : put_back) {
        SCOPED_TRACE(std::string(c.parameter) + " <- " + c.text.toStdString());
        const std::size_t i = index_of(c.parameter);
        const int before = form.bars[i]->value();
        unit.log.clear();
        form.texts[i]->setFocus();
        form.texts[i]->setText(c.text);
        QTest::keyClick(form.texts[i], Qt::Key_Return);
        // Putting a value back means the box shows the bar's value again and the bar has not
        // moved.
        EXPECT_EQ(form.texts[i]->text(), QString::number(before));
        EXPECT_EQ(form.bars[i]->value(), before);
        EXPECT_TRUE(commands().empty());
    }

    // Escape, and leaving the box, drop what was typed.
    unit.log.clear();
    form.vsw_txt->setFocus();
    form.vsw_txt->setText(QStringLiteral("12"));
    QTest::keyClick(form.vsw_txt, Qt::Key_Escape);
    EXPECT_EQ(form.vsw_txt->text(), QString::number(form.vsw->value()));
    form.vsw_txt->setText(QStringLiteral("12"));
    // Moving focus to another control counts as leaving the box, and that also restores the box.
    form.Command1->setFocus();
    EXPECT_EQ(form.vsw_txt->text(), QString::number(form.vsw->value()));
    EXPECT_TRUE(commands().empty());

    // An 8-bit parameter at its top.
    QTest::mouseClick(form.hsw_txt, Qt::LeftButton);
    form.hsw_txt->setText(QStringLiteral("255"));
    QTest::keyClick(form.hsw_txt, Qt::Key_Return);
    EXPECT_EQ(form.hsw->value(), 255);
    // 255 is accepted, which sends one write and one apply.
    EXPECT_EQ(commands().size(), 2u);
    EXPECT_EQ(unit_value(unit, timing_parameters[index_of("hsw")]), 255u);
}

// A value above 4095 that the unit holds comes back into the box, not the
// bar's end; the bar's end typed is written.
TEST_F(adjust_form6, a_typed_value_next_to_a_unit_value_above_4095)
{
    sim::timing_byte(unit.timing, 4) = 0x10;  // h2pos = 4096 + 144
    adjust::Form6& form = open();
    form.show();
    unit.log.clear();
    form.h2pos_txt->setFocus();
    // 5000 is above the bar's 4095 end, so it is refused and the box returns to the unit's 4240,
    // not to the bar's value.
    form.h2pos_txt->setText(QStringLiteral("5000"));
    QTest::keyClick(form.h2pos_txt, Qt::Key_Return);
    EXPECT_EQ(form.h2pos_txt->text(), QStringLiteral("4240"));
    EXPECT_TRUE(commands().empty());
    // 4000 is within range, so it goes through the bar and replaces the value above 4095.
    form.h2pos_txt->setText(QStringLiteral("4000"));
    QTest::keyClick(form.h2pos_txt, Qt::Key_Return);
    EXPECT_EQ(sim::timing_value12(unit.timing, 2), 4000u);
}

// A typed value the bar cannot take is told with the range, in the words
// zova3 uses, and the box shows the unit's value again; nothing is sent. A
// value the bar can take goes out without a word.
TEST_F(adjust_form6, a_typed_value_out_of_range_says_the_range_then_puts_the_unit_value_back)
{
    sim::set_timing_value12(unit.timing, 6, 300);  // v2pos
    adjust::Form6& form = open();
    form.show();
    struct range_case {
        const char* parameter;
        QString text;
        QString said;
        QString said_in_english;
    };
    const range_case cases[] = {
        {"v2pos", "99999", "v2pos は 0 から 4095 までです", "v2pos takes 0 to 4095"},
        {"v2pos", "-1", "v2pos は 0 から 4095 までです", "v2pos takes 0 to 4095"},
        {"hsw", "256", "hsw は 0 から 255 までです", "hsw takes 0 to 255"},
        {"clamp_width", "abc", "clamp_width は 0 から 255 までです", "clamp_width takes 0 to 255"},
    };
    // Each case runs twice, first untranslated and then with the English translator installed, so
    // both message texts are checked.
    for (const bool english : {false, true}) {
        std::unique_ptr<QTranslator> translation;
        if (english) {
            translation = language::translator_for(QStringLiteral("windows"), QStringLiteral("en"));
            // Once installed, the translator makes the window's texts come out in English until it
            // is removed below.
            ASSERT_NE(translation, nullptr);
            QCoreApplication::installTranslator(translation.get());
        }
        for (const range_case& c : cases) {
            SCOPED_TRACE(std::string(c.parameter) + " <- " + c.text.toStdString());
            const std::size_t i = index_of(c.parameter);
            const int before = form.bars[i]->value();
            unit.log.clear();
            doubles.dialogs.messages.clear();
            form.texts[i]->setFocus();
            form.texts[i]->setText(c.text);
            QTest::keyClick(form.texts[i], Qt::Key_Return);
            // There must be exactly one message, titled with the window's own title.
            ASSERT_EQ(doubles.dialogs.messages.size(), 1u);
            EXPECT_EQ(doubles.dialogs.messages[0].first, form.windowTitle());
            EXPECT_EQ(doubles.dialogs.messages[0].second, english ? c.said_in_english : c.said);
            // The box returns to the value read from the unit, not to the typed text.
            EXPECT_EQ(form.texts[i]->text(), QString::number(unit_value(unit, timing_parameters[i])));
            EXPECT_EQ(form.bars[i]->value(), before);
            EXPECT_TRUE(commands().empty());
        }
        if (translation) {
            QCoreApplication::removeTranslator(translation.get());
        }
    }

    doubles.dialogs.messages.clear();
    form.v2pos_txt->setFocus();
    // 4095 is the top of the range and is accepted without any message.
    form.v2pos_txt->setText(QStringLiteral("4095"));
    QTest::keyClick(form.v2pos_txt, Qt::Key_Return);
    EXPECT_TRUE(doubles.dialogs.messages.empty());
    EXPECT_EQ(sim::timing_value12(unit.timing, 6), 4095u);
}

TEST_F(adjust_form6, a_drag_sends_one_pair_when_the_thumb_is_released)
{
    adjust::Form6& form = open();
    unit.log.clear();
    // While the thumb is held down, moving its position sends nothing.
    form.v2pos->setSliderDown(true);
    for (int v = 100; v <= 140; v += 10) {
        form.v2pos->setSliderPosition(v);
    }
    EXPECT_TRUE(commands().empty());
    // Releasing the thumb sends one write and one apply for the last position, 140.
    form.v2pos->setSliderDown(false);
    ASSERT_EQ(commands().size(), 2u);
    EXPECT_EQ(sim::timing_value12(unit.timing, 6), 140u);
    // An arrow click is a change of its own.
    form.v2pos->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The single step adds one, from 140 to 141, and sends two more frames.
    EXPECT_EQ(commands().size(), 4u);
    EXPECT_EQ(sim::timing_value12(unit.timing, 6), 141u);
}

TEST_F(adjust_form6, a_unit_value_above_4095_is_kept_and_never_written_back)
{
    sim::timing_byte(unit.timing, 4) = 0x10;  // h2pos = 4096 + 144
    adjust::Form6& form = open();
    // Eleven frames go out, the enter frame and the ten reads, so a value above 4095 does not stop
    // the opening.
    EXPECT_EQ(commands().size(), 11u);
    // The table keeps the upper byte 0x10 as it was read, even though the bar cannot show that
    // value.
    EXPECT_EQ(timing_table[4], 0x10);
    EXPECT_EQ(form.h2pos_txt->text(), QStringLiteral("4240"));
    EXPECT_EQ(form.v2pos->value(), 35);  // the parameters after it are still shown
    form.h2pos->setValue(4000);          // what the user chooses is written
    EXPECT_EQ(sim::timing_value12(unit.timing, 2), 4000u);
}

TEST_F(adjust_form6, one_window_and_reopening_keeps_the_entries_a_file_brought)
{
    adjust::show_form6();
    adjust::Form6* first = adjust::form6();
    // A second show reuses the open window, so the unit sees only one enter and the log still
    // holds only the eleven opening frames.
    adjust::show_form6();
    EXPECT_EQ(adjust::form6(), first);
    EXPECT_EQ(unit.timing.mode_enters, 1u);
    EXPECT_EQ(commands().size(), 11u);

    // Entry 100 lies beyond the 80 entries the window reads, so it survives a reopen only if
    // opening does not clear the table.
    timing_table[100] = 0x33;
    timing_table[256] = 0;
    first->close();
    delete adjust::form6();
    EXPECT_EQ(adjust::form6(), nullptr);
    EXPECT_EQ(unit.timing.mode_leaves, 1u);
    // The reopened window reads the unit again, so it shows 999 rather than anything left from the
    // first opening.
    sim::set_timing_value12(unit.timing, 2, 999);
    adjust::Form6& again = open();
    EXPECT_EQ(again.h2pos->value(), 999);
    EXPECT_EQ(timing_table[100], 0x33);
    EXPECT_EQ(unit.timing.mode_enters, 2u);
}

TEST_F(adjust_form6, save_then_load_restores_table_unit_and_controls)
{
    adjust::Form6& form = open();
    form.h2pos->setValue(1000);
    form.hsw->setValue(200);
    timing_table[150] = 0x5A;  // beyond the area, as a loaded file leaves it
    const auto saved = timing_table;

    const QString path = file("zova3_syc_a.bin");
    // The save dialog takes the first answer and the load dialog takes the second.
    doubles.dialogs.answers = {path, path};
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    ASSERT_EQ(doubles.dialogs.requests.size(), 1u);
    const desktop::file_request& save = doubles.dialogs.requests[0];
    EXPECT_TRUE(doubles.dialogs.was_save[0]);
    EXPECT_EQ(save.title, QStringLiteral("ZOVA-3 入出力映像タイミングDataを保存"));
    EXPECT_EQ(save.start_folder, folder.path());
    EXPECT_EQ(save.initial_name, QStringLiteral("zova3_syc*.bin"));
    EXPECT_TRUE(save.filter.isEmpty());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    // The file is the whole 257-entry table; entry 256 is zero here because the fixture cleared
    // it.
    ASSERT_EQ(content.size(), 257);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), reinterpret_cast<const std::uint8_t*>(content.data())));
    EXPECT_EQ(static_cast<std::uint8_t>(content[256]), 0);

    // Unit and window move away from the saved set, then the file brings it back.
    form.h2pos->setValue(5);
    form.vsw->setValue(9);
    sim::timing_byte(unit.timing, 77) = 0xEE;  // not sent by a load
    timing_table[150] = 0;
    timing_table[256] = 0x42;
    unit.log.clear();
    QTest::mouseClick(form.Command2, Qt::LeftButton);

    const desktop::file_request& load = doubles.dialogs.requests[1];
    EXPECT_FALSE(doubles.dialogs.was_save[1]);
    EXPECT_EQ(load.title, QStringLiteral("ZOVA-3 入出力映像タイミングDataを読込"));
    EXPECT_EQ(load.start_folder, folder.path());
    EXPECT_EQ(load.initial_name, path);  // what the dialog last held

    EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + 256, timing_table.begin()));
    // A load replaces only entries 0 to 255, so entry 256 keeps the 0x42 set before it.
    EXPECT_EQ(timing_table[256], 0x42);
    std::vector<sim::frame> expected;
    // A load writes 19 blocks of four entries, at entries 0, 4, …, 72, which covers entries 0 to
    // 75. It then sends one apply that repeats the last block.
    for (int k = 0; k <= 72; k += 4) {
        expected.push_back(block_frame(0x11, base() + k, k));
    }
    expected.push_back(block_frame(0x12, base() + 72, 72));
    EXPECT_EQ(commands(), expected);
    auto area = unit_area(80);
    // Entries 76 to 79 are never sent, so the unit keeps 0xEE in entry 77.
    EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + 76, area.begin()));
    EXPECT_EQ(area[77], 0xEE);
    EXPECT_EQ(unit.timing.active, unit.timing.area);
    EXPECT_EQ(form.h2pos->value(), 1000);
    EXPECT_EQ(form.h2pos_txt->text(), QStringLiteral("1000"));
    EXPECT_EQ(form.hsw->value(), 200);
    // The vsw bar shows entry 50 of the saved table again, undoing the change to 9.
    EXPECT_EQ(form.vsw->value(), saved[50]);
}

// A file already there is replaced only when the user says so; the question
// names it.
TEST_F(adjust_form6, saving_over_a_file_asks_first)
{
    adjust::Form6& form = open();
    form.h2pos->setValue(1000);
    const QString path = file("zova3_syc_old.bin");
    write_file(path, QByteArray(256, 0x01));
    // replace_answer is the doubles' reply to the overwrite question, and false keeps the old
    // file.
    doubles.dialogs.replace_answer = false;
    doubles.dialogs.answers = {path};
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    ASSERT_EQ(doubles.dialogs.questions.size(), 1u);
    EXPECT_EQ(doubles.dialogs.questions[0].first, QStringLiteral("上書きの確認"));
    EXPECT_EQ(doubles.dialogs.questions[0].second,
              QStringLiteral("zova3_syc_old.bin は既に存在します。\n置き換えますか?"));
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The user refused, so the old 256 bytes of 0x01 are still there.
    EXPECT_EQ(kept.readAll(), QByteArray(256, 0x01));
    kept.close();

    doubles.dialogs.replace_answer = true;
    doubles.dialogs.answers = {path};
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    EXPECT_EQ(doubles.dialogs.questions.size(), 2u);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray replaced = kept.readAll();
    ASSERT_EQ(replaced.size(), 257);
    // The user accepted, so the file now has 257 bytes, and entry 2 holds 0xE8, the low byte of
    // 1000 = 0x3E8.
    EXPECT_EQ(static_cast<std::uint8_t>(replaced[2]), 1000 & 0xFF);

    // A new name is saved without a question.
    doubles.dialogs.answers = {file("zova3_syc_new.bin")};
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    EXPECT_EQ(doubles.dialogs.questions.size(), 2u);
    EXPECT_TRUE(QFile::exists(file("zova3_syc_new.bin")));
}

TEST_F(adjust_form6, a_short_file_or_one_above_4095_changes_nothing)
{
    adjust::Form6& form = open();
    struct file_case {
        const char* name;
        QByteArray content;
    };
    QByteArray too_big(257, 0x01);
    too_big[58 + 2] = 0x10;  // ph1size = 4096 + 1
    QByteArray bad_last(257, 0x01);
    bad_last[66 + 2] = 0x80;  // pv1size, the last refreshed
    // Every case is refused, either for being shorter than 256 bytes or for holding a 12-bit value
    // above 4095. The bad_last case shows the whole file is checked before any entry is taken or
    // shown.
    for (const file_case& c : {file_case{"short", QByteArray(100, 0x07)}, file_case{"255", QByteArray(255, 0x07)},
                               file_case{"too big", too_big}, file_case{"bad last", bad_last}}) {
        const QString path = file(c.name);
        write_file(path, c.content);
        const auto table_before = timing_table;
        const auto area_before = unit.timing.area;
        std::vector<int> bars_before;
        std::vector<QString> texts_before;
        for (std::size_t i = 0; i < timing_parameters.size(); ++i) {
            bars_before.push_back(form.bars[i]->value());
            texts_before.push_back(form.texts[i]->text());
        }
        unit.log.clear();
        doubles.dialogs.answers = {path};
        QTest::mouseClick(form.Command2, Qt::LeftButton);
        // The table, the unit's area and every control are compared in full, so even a partial
        // load would fail the test.
        EXPECT_EQ(timing_table, table_before) << c.name;
        EXPECT_TRUE(commands().empty()) << c.name;
        EXPECT_EQ(unit.timing.area, area_before) << c.name;
        for (std::size_t i = 0; i < timing_parameters.size(); ++i) {
            EXPECT_EQ(form.bars[i]->value(), bars_before[i]) << c.name;
            EXPECT_EQ(form.texts[i]->text(), texts_before[i]) << c.name;
        }
    }
}

// A timing file the window cannot use is refused with the reason zova3
// gives for it, translated with the window, and nothing goes to the unit.
TEST_F(adjust_form6, a_refused_timing_file_says_why_and_sends_nothing)
{
    adjust::Form6& form = open();
    QByteArray noise(300, 0);
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(35);
    for (char& byte : noise) {
        byte = static_cast<char>(random() & 0xFF);
    }
    noise[4] = static_cast<char>(0xC3);  // h2pos's upper bits: above 4095 whatever the rest
    write_file(file("random.bin"), noise);
    write_file(file("empty.bin"), QByteArray());
    write_file(file("short.bin"), QByteArray(255, 0x01));
    // mkfifo creates a named pipe, which is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("fifo")).constData(), 0600), 0);
    struct refusal_case {
        const char* name;
        QString said;
        QString said_in_english;
    };
    // gone.bin is never written, so it stands for a chosen file that does not exist.
    const refusal_case cases[] = {
        {"random.bin", "random.bin は使えません：12 ビットの値が 4095 を超えています",
         "random.bin: a 12-bit value above 4095"},
        {"empty.bin", "empty.bin は使えません：256 バイトより短いです", "empty.bin: shorter than 256 bytes"},
        {"short.bin", "short.bin は使えません：256 バイトより短いです", "short.bin: shorter than 256 bytes"},
        {"gone.bin", "gone.bin は使えません：ファイルが見つかりません", "gone.bin: no such file"},
        {"fifo", "fifo は使えません：通常のファイルではありません", "fifo: not a regular file"},
    };
    const auto table_before = timing_table;
    const auto area_before = unit.timing.area;
    for (const bool english : {false, true}) {
        std::unique_ptr<QTranslator> translation;
        if (english) {
            translation = language::translator_for(QStringLiteral("windows"), QStringLiteral("en"));
            ASSERT_NE(translation, nullptr);
            QCoreApplication::installTranslator(translation.get());
        }
        for (const refusal_case& c : cases) {
            SCOPED_TRACE(c.name);
            unit.log.clear();
            doubles.dialogs.messages.clear();
            doubles.dialogs.answers = {file(c.name)};
            QTest::mouseClick(form.Command2, Qt::LeftButton);
            ASSERT_EQ(doubles.dialogs.messages.size(), 1u);
            EXPECT_EQ(doubles.dialogs.messages[0].first, form.windowTitle());
            EXPECT_EQ(doubles.dialogs.messages[0].second, english ? c.said_in_english : c.said);
            EXPECT_TRUE(commands().empty());
            EXPECT_EQ(timing_table, table_before);
            EXPECT_EQ(unit.timing.area, area_before);
        }
        if (translation) {
            QCoreApplication::removeTranslator(translation.get());
        }
    }

    // A good file says nothing.
    doubles.dialogs.messages.clear();
    write_file(file("good.bin"), QByteArray(257, 0x02));
    doubles.dialogs.answers = {file("good.bin")};
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    EXPECT_TRUE(doubles.dialogs.messages.empty());
    // 257 bytes of 0x02 put 0x02 into both h2pos bytes, giving 2 + 256 * 2 = 0x202.
    EXPECT_EQ(form.h2pos->value(), 0x202);
}

// A name typed without an extension is saved with ".bin", and the question
// about a file already there is about the name that is written.
TEST_F(adjust_form6, a_timing_file_named_without_an_extension_gets_bin)
{
    adjust::Form6& form = open();
    struct name_case {
        const char* typed;
        const char* saved;
    };
    // A name that already has an extension keeps it; only a bare name gets ".bin" added.
    for (const name_case& c : {name_case{"mytiming", "mytiming.bin"}, name_case{"set.dat", "set.dat"},
                               name_case{"zova3_syc2.bin", "zova3_syc2.bin"}}) {
        SCOPED_TRACE(c.typed);
        doubles.dialogs.answers = {file(c.typed)};
        QTest::mouseClick(form.Command1, Qt::LeftButton);
        QFile saved(file(c.saved));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.size(), 257);
        if (std::string(c.typed) != c.saved) {
            // The bare name itself is not left on disk.
            EXPECT_FALSE(QFile::exists(file(c.typed)));
        }
    }
    // A dot in a folder name does not count as an extension, because only the last part of the
    // path is looked at.
    EXPECT_EQ(adjust::timing_file_name(QStringLiteral("/a.b/mytiming")), QStringLiteral("/a.b/mytiming.bin"));

    // None of these names existed beforehand, so no question was asked.
    EXPECT_TRUE(doubles.dialogs.questions.empty());
    doubles.dialogs.replace_answer = false;
    doubles.dialogs.answers = {file("mytiming")};
    // The typed name is mytiming, but the question names mytiming.bin, which the loop above wrote.
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    ASSERT_EQ(doubles.dialogs.questions.size(), 1u);
    EXPECT_EQ(doubles.dialogs.questions[0].second, QStringLiteral("mytiming.bin は既に存在します。\n置き換えますか?"));
}

// Both timing dialogs start in the documents folder, then in the folder of
// the last timing file chosen; the other kinds of file keep their own.
TEST_F(adjust_form6, the_timing_dialogs_start_where_the_last_timing_file_was)
{
    adjust::Form6& form = open();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sets")));
    const QString sets = file("sets");
    doubles.dialogs.answers = {sets + QStringLiteral("/a.bin")};
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    // An empty answer cancels the load dialog.
    doubles.dialogs.answers = {QString()};
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    ASSERT_EQ(doubles.dialogs.requests.size(), 2u);
    EXPECT_EQ(doubles.dialogs.requests[0].start_folder, folder.path());
    // The load dialog starts in the folder of the file just saved.
    EXPECT_EQ(doubles.dialogs.requests[1].start_folder, sets);
    // The capture kind of file still starts in the documents folder.
    EXPECT_EQ(desktop::start_folder(desktop::file_kind::capture), folder.path());

    // A file loaded from elsewhere moves it again.
    write_file(file("b.bin"), QByteArray(257, 0x01));
    // b.bin is loaded from the documents folder, and the following save, which is cancelled,
    // starts there, so a load moves the start folder too.
    doubles.dialogs.answers = {file("b.bin"), QString()};
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    ASSERT_EQ(doubles.dialogs.requests.size(), 4u);
    EXPECT_EQ(doubles.dialogs.requests[3].start_folder, folder.path());
}

TEST_F(adjust_form6, a_long_file_loads_256_bytes_and_cancelled_dialogs_keep_the_disk_and_table)
{
    adjust::Form6& form = open();
    QByteArray long_file(300, 0x03);
    // Byte 256 of the file is ignored, and the table keeps 0x11 there.
    long_file[256] = 0x77;
    write_file(file("long.bin"), long_file);
    timing_table[256] = 0x11;
    doubles.dialogs.answers = {file("long.bin")};
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    EXPECT_TRUE(std::all_of(timing_table.begin(), timing_table.begin() + 256, [](std::uint8_t v) { return v == 3; }));
    EXPECT_EQ(timing_table[256], 0x11);
    // Each h2pos byte is 0x03, giving 3 + 256 * 3 = 0x303.
    EXPECT_EQ(form.h2pos->value(), 0x303);

    // A cancelled save writes nothing; a cancelled load sends the table as it is.
    const auto table_before = timing_table;
    unit.log.clear();
    // Both dialogs are cancelled.
    doubles.dialogs.answers = {QString(), QString()};
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"long.bin"});
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    EXPECT_EQ(timing_table, table_before);
    // A cancelled load still sends the table as it is: 19 blocks and one apply, 20 frames in all.
    EXPECT_EQ(commands().size(), 20u);
    EXPECT_EQ(commands().back()[0], 0x12);
}

TEST_F(adjust_form6, no_documents_folder_means_no_dialog_and_no_frame)
{
    adjust::Form6& form = open();
    // With no documents folder, neither button opens a dialog, and nothing is sent.
    doubles.documents.folder.clear();
    unit.log.clear();
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    EXPECT_TRUE(doubles.dialogs.requests.empty());
    EXPECT_TRUE(commands().empty());
}

TEST_F(adjust_form6, closing_during_a_load_stops_it_after_the_leave_frame)
{
    adjust::Form6& form = open();
    write_file(file("set.bin"), QByteArray(257, 0x02));
    doubles.dialogs.answers = {file("set.bin")};
    unit.log.clear();
    // The timer fires when the load first lets events run, which the expected frames show is after
    // its first block. The close sends the leave frame, and the load stops without an apply.
    QTimer::singleShot(0, &form, [&form] { form.close(); });
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    const auto got = commands();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][0], 0x11);
    EXPECT_EQ(got[1][0], 0x0F);
    EXPECT_EQ(got[1][1], 0x00);
    EXPECT_TRUE(unit.timing.applies.empty());
}

// Every control's value and text, and whether it can send.
struct control_state {
    std::vector<int> values;
    std::vector<QString> texts;
    bool bars_enabled = true;
    bool load_enabled = true;
    // The defaulted comparison lets one EXPECT_EQ check every value, every text and both flags.
    bool operator==(const control_state&) const = default;
};

control_state controls(const adjust::Form6& form)
{
    control_state s;
    for (std::size_t i = 0; i < timing_parameters.size(); ++i) {
        s.values.push_back(form.bars[i]->value());
        s.texts.push_back(form.texts[i]->text());
        // bars_enabled stays true only if every bar is enabled.
        s.bars_enabled = s.bars_enabled && form.bars[i]->isEnabled();
    }
    s.load_enabled = form.Command2->isEnabled();
    return s;
}

// The cable pulled during the opening: nothing more is sent, the controls keep
// their start values, and no entry or base is taken from a unit that was not
// there. The window then sends nothing, not even the leave frame: the unit
// that comes back is not in timing access and its base is unknown.
TEST_F(adjust_form6, a_unit_pulled_during_the_opening_stops_it)
{
    struct pull_case {
        const char* when;
        std::size_t at_frame;  // 1: the enter frame, 2 to 11: the reads
        int entries_read;
        bool base_taken;
    };
    // entries_read counts the entries taken before the pull. A pull at frame 7 comes after five
    // reads, 5 * 8 = 40, and a pull at frame 11 comes after nine reads, 72.
    for (const pull_case& c :
         {pull_case{"at the enter frame", 1, 0, false}, pull_case{"at the first read", 2, 0, true},
          pull_case{"at the sixth read", 7, 40, true}, pull_case{"at the last read", 11, 72, true}}) {
        SCOPED_TRACE(c.when);
        sim::place_timing_area(unit.timing, 0x0150);
        for (int k = 0; k < 80; ++k) {
            sim::timing_byte(unit.timing, k) = static_cast<std::uint8_t>(k + 1);
        }
        // 0xA5 and {0x12, 0x34} mark the old contents, so any entry or base taken from the unit
        // would show up.
        timing_table.fill(0xA5);
        timing::timing_base = {0x12, 0x34};
        unit.log.clear();
        unit.trace = [&](const std::string&) {
            if (unit.log.size() == c.at_frame) {
                // Pulled and plugged straight back: the unit is there again
                // for anything that would still be sent.
                platform.unplug(unit);
                platform.plug_back(unit);
            }
        };
        adjust::show_form6();
        // The hook is cleared so that the reopen below runs without a pull.
        unit.trace = nullptr;
        ASSERT_NE(adjust::form6(), nullptr);
        adjust::Form6& form = *adjust::form6();

        EXPECT_EQ(commands().size(), c.at_frame);
        EXPECT_EQ(timing::timing_base,
                  c.base_taken ? (std::array<std::uint8_t, 2>{0x50, 0x01}) : (std::array<std::uint8_t, 2>{0x12, 0x34}));
        for (int k = 0; k < 257; ++k) {
            // Entry k on the unit holds k + 1, so the first entries_read entries match the unit
            // and the rest keep 0xA5.
            EXPECT_EQ(timing_table[k], k < c.entries_read ? k + 1 : 0xA5) << k;
        }
        const control_state state = controls(form);
        EXPECT_EQ(state.values, std::vector<int>(timing_parameters.size(), 0));
        EXPECT_EQ(state.texts, std::vector<QString>(timing_parameters.size(), QStringLiteral("000")));
        EXPECT_FALSE(state.bars_enabled);
        EXPECT_FALSE(state.load_enabled);
        EXPECT_TRUE(form.Command1->isEnabled());  // the table can still be saved

        // A download ending does not bring sending back.
        adjust::set_download_running(true);
        // The end of a download re-enables the controls in other tests, but not after the unit was
        // lost.
        adjust::set_download_running(false);
        EXPECT_FALSE(form.h2pos->isEnabled());

        form.close();
        delete adjust::form6();
        // Closing sends no leave frame, so the count stays at the frame where the pull happened.
        EXPECT_EQ(commands().size(), c.at_frame);

        // Opened again, it reads the unit that came back in full.
        unit.log.clear();
        adjust::Form6& again = open();
        EXPECT_EQ(commands().size(), 11u);
        // h2pos reads entries 2 and 4, which hold 3 and 5, giving 3 + 256 * 5 = 1283.
        EXPECT_EQ(again.h2pos->value(), 3 + 256 * 5);
        EXPECT_TRUE(controls(again).bars_enabled);
        close_form();
    }
}

// The cable pulled during a data load: the blocks stop, nothing is applied,
// and the controls stay as they were.
TEST_F(adjust_form6, a_unit_pulled_during_a_data_load_stops_it)
{
    // The pulls happen at the first block, the tenth, and the nineteenth, which is the last block
    // before the apply.
    for (const int pulled_at_block : {1, 10, 19}) {
        SCOPED_TRACE(pulled_at_block);
        adjust::Form6& form = open();
        form.h2pos->setValue(1000);
        form.hsw->setValue(200);
        const control_state before = controls(form);
        const auto active_before = unit.timing.active;
        write_file(file("set.bin"), QByteArray(257, 0x02));
        doubles.dialogs.answers = {file("set.bin")};
        unit.log.clear();
        unit.timing.applies.clear();
        unit.trace = [&](const std::string&) {
            if (unit.log.size() == static_cast<std::size_t>(pulled_at_block)) {
                // Pulled and plugged straight back: the unit is there again
                // for anything that would still be sent.
                platform.unplug(unit);
                platform.plug_back(unit);
            }
        };
        QTest::mouseClick(form.Command2, Qt::LeftButton);
        unit.trace = nullptr;

        const auto got = commands();
        ASSERT_EQ(got.size(), static_cast<std::size_t>(pulled_at_block));
        // Every frame that got out is a block write, and no apply or leave frame follows.
        EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](const sim::frame& f) { return f[0] == 0x11; }));
        EXPECT_TRUE(unit.timing.applies.empty());
        EXPECT_EQ(unit.timing.active, active_before);
        // The controls keep their values from before the load, but they no longer allow sending.
        control_state expected = before;
        expected.bars_enabled = false;
        expected.load_enabled = false;
        EXPECT_EQ(controls(form), expected);

        form.close();
        delete adjust::form6();
        EXPECT_EQ(commands().size(), static_cast<std::size_t>(pulled_at_block));
    }
}

// The cable pulled during a change: a block the unit never took is not
// applied, and nothing more goes to the unit that comes back, which is not in
// timing access. The bar, its box and the table go back to the value before
// the change: the unit that comes back never holds the new one.
TEST_F(adjust_form6, a_unit_pulled_during_a_change_stops_the_window_sending)
{
    struct pull_case {
        const char* when;
        std::size_t at_frame;  // 1: the block, 2: its apply
    };
    for (const pull_case& c : {pull_case{"at the block", 1}, pull_case{"at the apply", 2}}) {
        SCOPED_TRACE(c.when);
        adjust::Form6& form = open();
        unit.log.clear();
        unit.timing.applies.clear();
        unit.trace = [&](const std::string&) {
            if (unit.log.size() == c.at_frame) {
                platform.unplug(unit);
                platform.plug_back(unit);
            }
        };
        const int before = form.h2pos->value();
        const int value = before + 1;
        form.h2pos->setValue(value);
        unit.trace = nullptr;

        const auto got = commands();
        ASSERT_EQ(got.size(), c.at_frame);
        EXPECT_EQ(got[0][0], 0x11);
        // A pull at the apply means the unit took that apply; a pull at the block means it took
        // none.
        EXPECT_EQ(unit.timing.applies.size(), c.at_frame - 1);
        EXPECT_EQ(form.h2pos->value(), before);
        EXPECT_EQ(form.h2pos_txt->text(), QString::number(before));
        // The table's h2pos entries are restored as well, not only the controls.
        EXPECT_EQ(timing::timing_value(timing_parameters[index_of("h2pos")]), before);
        const control_state state = controls(form);
        EXPECT_FALSE(state.bars_enabled);
        EXPECT_FALSE(state.load_enabled);

        form.close();
        delete adjust::form6();
        EXPECT_EQ(commands().size(), c.at_frame);
    }
}

TEST_F(adjust_form6, a_fifo_chosen_for_a_load_is_refused_at_once)
{
    adjust::Form6& form = open();
    const QString fifo = file("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto table_before = timing_table;
    const control_state before = controls(form);
    unit.log.clear();
    doubles.dialogs.answers = {fifo};
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    // The pipe is refused with no further dialog and no frame, and the table and controls stay as
    // they were.
    EXPECT_EQ(doubles.dialogs.requests.size(), 1u);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(timing_table, table_before);
    EXPECT_EQ(controls(form), before);
}

TEST_F(adjust_form6, while_a_download_runs_nothing_can_send)
{
    adjust::set_download_running(true);
    adjust::show_form6();
    EXPECT_EQ(adjust::form6(), nullptr);  // opening would read the unit
    EXPECT_TRUE(commands().empty());
    adjust::set_download_running(false);

    adjust::Form6& form = open();
    adjust::set_download_running(true);
    // Every bar and the load button are disabled while a download runs.
    for (QScrollBar* bar : form.bars) {
        EXPECT_FALSE(bar->isEnabled());
    }
    EXPECT_FALSE(form.Command2->isEnabled());
    EXPECT_TRUE(form.Command1->isEnabled());  // a save sends nothing
    adjust::set_download_running(false);
    // The end of the download enables them again.
    EXPECT_TRUE(form.h2pos->isEnabled());
    EXPECT_TRUE(form.Command2->isEnabled());
    close_form();
    // The closed window no longer listens.
    adjust::set_download_running(true);
    adjust::set_download_running(false);
}

// Closed while a download runs: the leave frame waits for the download's end
// instead of landing among its frames, and goes out once.
TEST_F(adjust_form6, closing_during_a_download_leaves_the_timing_access_after_it)
{
    adjust::Form6& form = open();
    ASSERT_TRUE(unit.timing.in_timing_mode);
    unit.log.clear();
    adjust::set_download_running(true);
    form.close();
    delete adjust::form6();
    // The leave frame is held back, so nothing is sent and the unit stays in timing mode.
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(unit.timing.in_timing_mode);

    adjust::set_download_running(false);
    // The end of the download sends the single leave frame.
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0][0], 0x0F);
    EXPECT_EQ(commands()[0][1], 0x00);
    EXPECT_FALSE(unit.timing.in_timing_mode);

    // A later download sends nothing more, because the leave frame went out only once.
    adjust::set_download_running(true);
    adjust::set_download_running(false);
    EXPECT_EQ(commands().size(), 1u);
}

TEST_F(adjust_form6, layout_follows_the_design_in_twips)
{
    adjust::Form6& form = open();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("入出力映像信号調整"));
    // The designed 552 x 340, and the profile list below it.
    EXPECT_EQ(form.size(), QSize(552, 512));
    EXPECT_EQ(form.Frame2->title(), QStringLiteral("入力信号Clamp"));
    EXPECT_EQ(form.Frame2->geometry(), QRect(288, 16, 249, 97));
    EXPECT_EQ(form.clamp_width->parentWidget(), static_cast<QWidget*>(form.Frame2));
    EXPECT_EQ(form.clamp_width->geometry(), QRect(96, 48, 97, 25));
    EXPECT_EQ(form.clamp_width->maximum(), 255);
    // With tracking off, the bar reports its value when it is released, not while it is being
    // dragged.
    EXPECT_FALSE(form.clamp_width->hasTracking());
    EXPECT_EQ(form.labels[index_of("clamp_width")]->text(), QStringLiteral("clamp width"));
    EXPECT_EQ(form.pv1pos->parentWidget(), static_cast<QWidget*>(form.Frame4));
    EXPECT_EQ(form.pv1pos->geometry(), QRect(48, 56, 145, 25));
    EXPECT_EQ(form.pv1pos_txt->geometry(), QRect(200, 56, 41, 25));
    EXPECT_EQ(form.pv1pos->maximum(), 4095);
    // Each control can be found by its object name.
    EXPECT_EQ(form.findChild<QScrollBar*>("h2pos"), form.h2pos);
    EXPECT_EQ(form.findChild<QLineEdit*>("h2pos_txt"), form.h2pos_txt);
    EXPECT_EQ(form.Command2->text(), QStringLiteral("data load"));
    EXPECT_EQ(form.Command2->geometry(), QRect(432, 296, 113, 33));
}

}  // namespace
