// The timing window's profile list: apply sends what a data load of the same
// file sends, and save as, rename and delete keep the folder as zova3 sees it,
// from the keyboard as well as the mouse.
#include <QAccessible>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "adjust/profile_list.h"
#include "adjust/timing_window.h"
#include "adjust/windows.h"
#include "sim/timing.h"
#include "support/doubles.h"
#include "support/virtual_unit.h"
#include "timing/profiles.h"

namespace {

// A timing data file's 257 bytes with every parameter in range, varied by seed.
std::array<std::uint8_t, timing::timing_table_size> sample(int seed)
{
    std::array<std::uint8_t, timing::timing_table_size> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 5 + static_cast<std::size_t>(seed) * 31) & 0xFF);
    }
    for (const timing::timing_parameter& p : timing::timing_parameters) {
        if (p.bits == 12) {
            bytes[static_cast<std::size_t>(p.low_entry) + 2] &= 0x0F;
        }
    }
    return bytes;
}

// Fixture for the profile tests: each test starts with a zeroed timing table and its own temporary
// folder. The profile list is pointed at a "profiles" subfolder of that temporary folder.
class profile_window : public testing_support::virtual_unit_test {
protected:
    void SetUp() override
    {
        virtual_unit_test::SetUp();
        // The timing table is shared across tests. The save-as test compares saved bytes against
        // it, so it must not carry values left by an earlier test.
        timing::timing_table.fill(0);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        // Closes and deletes the timing window if one was opened, so no window outlives the test.
        if (adjust::Form6* f = adjust::form6()) {
            f->close();
            delete f;
        }
        virtual_unit_test::TearDown();
    }
    adjust::Form6& open()
    {
        // EXPECT_NE rather than ASSERT_NE here, because gtest's ASSERT macros only work in
        // functions returning void.
        adjust::show_form6();
        EXPECT_NE(adjust::form6(), nullptr);
        adjust::Form6& form = *adjust::form6();
        // The list is repointed at the temporary folder and refreshed, so it shows only the
        // profiles this test saved there.
        form.profiles->folder = profiles();
        form.profiles->refresh();
        return form;
    }
    std::string profiles() const { return folder.filePath("profiles").toStdString(); }
    // The displayed texts in list order, including any "(入力に合う)" mark. They are not the stored
    // names.
    QStringList listed(const adjust::Form6& form) const
    {
        QStringList names;
        for (int i = 0; i < form.profiles->list->count(); ++i) {
            names << form.profiles->list->item(i)->text();
        }
        return names;
    }
    // Matches the displayed text exactly, so a marked entry must be named with its mark. The test
    // fails unless exactly one item matches.
    void choose(adjust::Form6& form, const QString& name)
    {
        const QList<QListWidgetItem*> found = form.profiles->list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        form.profiles->list->setCurrentItem(found.front());
    }

    // Declared before doubles on purpose: members are built in declaration order, and the doubles'
    // initializer reads this folder's path.
    QTemporaryDir folder;
    testing_support::desktop_doubles doubles{folder.path()};
};

TEST_F(profile_window, apply_sends_the_frames_of_a_data_load_of_the_same_file)
{
    const auto data = sample(7);
    ASSERT_EQ(timing::save_profile(profiles(), {.name = "テレビ 15kHz"}, data), timing::profile_result::done);
    // The same bytes also go into a plain file, so a data load and an apply read identical
    // content.
    const QString file = folder.filePath("same.bin");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size()));
    }
    adjust::Form6& form = open();
    EXPECT_EQ(listed(form), QStringList{"テレビ 15kHz"});
    EXPECT_FALSE(form.profiles->apply->isEnabled());  // nothing chosen yet

    unit.log.clear();
    // The dialog double answers the file-open question with that file. The frames the load sends
    // become the reference that apply must repeat.
    doubles.dialogs.answers = {file};
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    const std::vector<sim::frame> loaded = commands();
    ASSERT_EQ(loaded.size(), 20u);

    form.h2pos->setValue(17);  // the unit moves away from the set
    // The log is cleared only after the move, so the comparison below sees apply's frames alone.
    unit.log.clear();
    choose(form, "テレビ 15kHz");
    ASSERT_TRUE(form.profiles->apply->isEnabled());
    QTest::mouseClick(form.profiles->apply, Qt::LeftButton);
    EXPECT_EQ(commands(), loaded);
    // The h2pos control must show the first parameter's value decoded from the data, undoing the
    // 17.
    EXPECT_EQ(form.h2pos->value(), timing::timing_value_in(timing::timing_parameters[0], data));
    // Only the first 76 bytes of the unit's timing are compared, one by one.
    for (std::size_t k = 0; k < 76; ++k) {
        EXPECT_EQ(sim::timing_byte(unit.timing, k), data[k]) << k;
    }

    // Return on the chosen profile applies it too.
    unit.log.clear();
    // The list needs keyboard focus for the Return key event to reach it.
    form.profiles->list->setFocus();
    QTest::keyClick(form.profiles->list, Qt::Key_Return);
    EXPECT_EQ(commands(), loaded);
}

TEST_F(profile_window, save_as_rename_and_delete_keep_the_folder_zova3_reads)
{
    adjust::Form6& form = open();
    form.h2pos->setValue(1234);
    // ask_name is replaced so each call takes the next queued name. Only save as and rename ask
    // here, so the third name stays unused.
    std::deque<QString> names{"PC-98", "PC-9801 24kHz", "ignored"};
    form.profiles->ask_name = [&](const QString&, const QString&) {
        const QString n = names.front();
        names.pop_front();
        return n;
    };
    // The input the table was tuned for is asked of the unit and kept with it.
    unit.picture.h = 633;
    unit.picture.v = 390;
    unit.log.clear();
    QTest::mouseClick(form.profiles->save_as, Qt::LeftButton);
    // The unit was just asked, so the new profile is marked as the input's.
    EXPECT_EQ(listed(form), QStringList{"PC-98 (入力に合う)"});
    EXPECT_EQ(form.profiles->selected(), "PC-98");
    const timing::profile_data saved = timing::read_profile_data(profiles(), "PC-98");
    ASSERT_EQ(saved.result, timing::profile_result::done);
    // The saved file holds the current global table, including the 1234 set on h2pos above.
    EXPECT_EQ(saved.bytes, timing::timing_table);
    const std::vector<sim::frame> asked = commands();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0][0], 0x14);
    const auto kept = timing::find_profile(timing::list_profiles(profiles()), "PC-98");
    ASSERT_TRUE(kept.has_value());
    // The stored input is read back through the folder listing, not the window.
    EXPECT_EQ(kept->input, (timing::picture_counts{633, 390}));

    // Rename takes the second queued name. The mark stays because the input was not asked again,
    // and the bytes are unchanged.
    QTest::mouseClick(form.profiles->rename, Qt::LeftButton);
    EXPECT_EQ(listed(form), QStringList{"PC-9801 24kHz (入力に合う)"});
    EXPECT_EQ(timing::read_profile_data(profiles(), "PC-9801 24kHz").bytes, saved.bytes);

    // Delete asks first; a no keeps the profile.
    choose(form, "PC-9801 24kHz (入力に合う)");
    // The question double answers no, so the first remove must leave the profile in place.
    doubles.dialogs.replace_answer = false;
    QTest::mouseClick(form.profiles->remove, Qt::LeftButton);
    EXPECT_EQ(listed(form), QStringList{"PC-9801 24kHz (入力に合う)"});
    doubles.dialogs.replace_answer = true;
    QTest::mouseClick(form.profiles->remove, Qt::LeftButton);
    EXPECT_TRUE(listed(form).isEmpty());
    ASSERT_EQ(doubles.dialogs.questions.size(), 2u);
    // Two questions were asked in all; the second one's text must name the profile.
    EXPECT_TRUE(doubles.dialogs.questions[1].second.contains("PC-9801 24kHz"));
    EXPECT_TRUE(timing::list_profiles(profiles()).profiles.empty());
}

TEST_F(profile_window, the_list_follows_the_buttons_in_tab_order_with_names_for_screen_readers)
{
    // One saved profile is needed so it can be chosen. Apply is only enabled with a choice, and Qt
    // does not give Tab focus to disabled widgets, so without it apply would drop out of the
    // chain.
    ASSERT_EQ(timing::save_profile(profiles(), {.name = "a"}, sample(1)), timing::profile_result::done);
    adjust::Form6& form = open();
    // The designed controls keep their places above the list.
    EXPECT_EQ(form.Command2->geometry(), QRect(432, 296, 113, 33));
    // The list area lies below the bottom of Command2 and within the window's height.
    EXPECT_GE(form.profiles->geometry().top(), form.Command2->geometry().bottom());
    EXPECT_LE(form.profiles->geometry().bottom(), form.height());
    choose(form, "a");
    // Tab focus only moves in a shown, active window, so the form is shown and activated first.
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Command2->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), form.Command2);
    std::vector<QWidget*> chain;
    // Six Tab presses from Command2 record each widget that takes focus in turn.
    for (int n = 0; n < 6; ++n) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        chain.push_back(QApplication::focusWidget());
    }
    const adjust::profile_list& p = *form.profiles;
    EXPECT_EQ(chain, (std::vector<QWidget*>{p.list, p.apply, p.save_as, p.rename, p.remove, p.match}));
    // Every control in the chain needs a non-empty accessible name; the object name is printed
    // when one is missing.
    for (QWidget* w : chain) {
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
    EXPECT_EQ(p.apply->accessibleName(), QStringLiteral("適用"));
    EXPECT_EQ(p.list->accessibleName(), QStringLiteral("タイミングプロファイル"));
}

// Asked, the unit's input picture marks the profiles tuned for it; one frame
// goes out and nothing is applied.
TEST_F(profile_window, match_marks_the_profiles_tuned_for_the_input_the_unit_reports)
{
    // The unit reports 793×590, which equals the SVGA profile's stored counts.
    unit.picture.h = 793;
    unit.picture.v = 590;
    const timing::picture_counts svga{793, 590};
    const timing::picture_counts vga{633, 470};
    ASSERT_EQ(timing::save_profile(profiles(), {"SVGA", "", svga}, sample(1)), timing::profile_result::done);
    ASSERT_EQ(timing::save_profile(profiles(), {"VGA", "", vga}, sample(2)), timing::profile_result::done);
    // A profile saved without input counts is never marked.
    ASSERT_EQ(timing::save_profile(profiles(), {"unknown", "", std::nullopt}, sample(3)), timing::profile_result::done);
    adjust::Form6& form = open();
    EXPECT_EQ(listed(form), (QStringList{"SVGA", "VGA", "unknown"}));  // nothing marked before the unit is asked
    unit.log.clear();
    QTest::mouseClick(form.profiles->match, Qt::LeftButton);
    EXPECT_EQ(listed(form), (QStringList{"SVGA (入力に合う)", "VGA", "unknown"}));
    const std::vector<sim::frame> sent = commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 0x14);
    choose(form, "SVGA (入力に合う)");
    // selected() gives the stored name without the mark.
    EXPECT_EQ(form.profiles->selected(), "SVGA");

    // Another source: the mark moves; no signal: no mark.
    unit.picture.h = 633;
    unit.picture.v = 470;
    QTest::mouseClick(form.profiles->match, Qt::LeftButton);
    EXPECT_EQ(listed(form), (QStringList{"SVGA", "VGA (入力に合う)", "unknown"}));
    // With no signal, no profile is marked. The earlier choice of SVGA still stands.
    unit.picture.signal = false;
    QTest::mouseClick(form.profiles->match, Qt::LeftButton);
    EXPECT_EQ(listed(form), (QStringList{"SVGA", "VGA", "unknown"}));
    EXPECT_EQ(form.profiles->selected(), "SVGA");
}

}  // namespace
