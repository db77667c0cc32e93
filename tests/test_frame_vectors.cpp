// The frames an owner's actions send, from the shared vectors that every front
// end is held to: here vsadjust's windows against the in-process virtual unit.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

#include "adjust/main_window.h"
#include "adjust/remote_window.h"
#include "adjust/timing_window.h"
#include "adjust/windows.h"
#include "remote/keys.h"
#include "support/build_paths.h"
#include "support/doubles.h"
#include "support/virtual_unit.h"

namespace {

// Holds the vector JSON and the timing files that timing-load names; it is also the folder handed
// to the desktop doubles.
const QString vectors_folder = testing_support::source_path("tests/vectors/");

QString hex(const sim::frame& f)
{
    // Always takes the frame's first 8 bytes as lowercase hex, so each frame is 16 characters, the
    // form the vector file's frames are written in.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(f.data()), 8).toHex());
}

std::size_t parameter_index(const QJsonObject& action)
{
    // An unknown name records a failure but falls back to index 0, so the case runs on and still
    // fails.
    const auto index = timing::timing_parameter_index(action["name"].toString().toStdString());
    EXPECT_TRUE(index.has_value()) << action["name"].toString().toStdString();
    return index.value_or(0);
}

QJsonArray load_cases()
{
    QFile file(vectors_folder + "adjust_frames.json");
    // A missing or unparsable file yields an empty array, which leaves the suite with no
    // instances; holds_cases catches that.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object()["cases"].toArray();
}

// Loaded at static initialisation so that INSTANTIATE_TEST_SUITE_P can size its range and name its
// tests from it.
const QJsonArray cases = load_cases();

class frame_vectors : public testing_support::virtual_unit_test, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        // The shared timing table, timing base and command frame are cleared before the unit
        // starts, so a case never sees values an earlier case left.
        timing::timing_table.fill(0);
        timing::timing_base = {0, 0};
        devicelink::command_frame.fill(0);
        virtual_unit_test::SetUp();
    }
    void TearDown() override
    {
        // The timing and remote windows are reached through free functions rather than owned by
        // the fixture, so they are closed and deleted here before main goes.
        for (QWidget* w : {static_cast<QWidget*>(adjust::form2()), static_cast<QWidget*>(adjust::form6())}) {
            if (w != nullptr) {
                w->close();
                delete w;
            }
        }
        main.reset();
        virtual_unit_test::TearDown();
    }

    // Does what an owner does in vsadjust for one action of a case.
    void act(const QJsonObject& action)
    {
        const QString what = action["do"].toString();
        if (what == "connect") {
            main = std::make_unique<adjust::Form1>();
        } else if (what == "timing-open") {
            adjust::show_form6();
        } else if (what == "set") {
            // Moving the scroll bar stands for the owner dragging it; typing instead goes through
            // the line edit and a Return key.
            adjust::form6()->bars[parameter_index(action)]->setValue(action["value"].toInt());
        } else if (what == "type") {
            QLineEdit* box = adjust::form6()->texts[parameter_index(action)];
            box->setText(action["value"].toString());
            QTest::keyClick(box, Qt::Key_Return);
        } else if (what == "timing-load") {
            // The queued answer is what the file dialog returns when Command2 is clicked.
            doubles.dialogs.answers = {vectors_folder + action["file"].toString()};
            QTest::mouseClick(adjust::form6()->Command2, Qt::LeftButton);
        } else if (what == "key") {
            if (adjust::form2() == nullptr) {
                adjust::show_form2();
            }
            const auto key = remote::remote_key_named(action["name"].toString().toStdString());
            // A failed assertion returns only from act, so the later actions of the case still
            // run.
            ASSERT_TRUE(key.has_value()) << action["name"].toString().toStdString();
            for (const adjust::remote_button& b : adjust::remote_buttons) {
                // Every remote button whose code matches the named key is clicked, so a code
                // shared by two buttons sends twice.
                if (b.code == key->code) {
                    QTest::mouseClick(
                        adjust::form2()->findChild<QPushButton*>(QStringLiteral("Command%1").arg(b.number)),
                        Qt::LeftButton);
                }
            }
        } else {
            ADD_FAILURE() << "unknown action " << what.toStdString();
        }
    }

    testing_support::desktop_doubles doubles{vectors_folder};
    std::unique_ptr<adjust::Form1> main;
};

TEST(frame_vector_file, holds_cases)
{
    EXPECT_FALSE(cases.isEmpty()) << "tests/vectors/adjust_frames.json is missing or unreadable";
}

TEST_P(frame_vectors, vsadjust_sends_the_case_frame_for_frame)
{
    const QJsonObject vector = cases[GetParam()].toObject();
    for (const QJsonValue& action : vector["actions"].toArray()) {
        act(action.toObject());
    }
    QStringList got;
    for (const sim::frame& f : commands()) {
        got << hex(f);
    }
    QStringList expected;
    for (const QJsonValue& f : vector["frames"].toArray()) {
        expected << f.toString();
    }
    // Comparing one space-joined string shows the whole sent and expected sequences side by side
    // when they differ.
    EXPECT_EQ(got.join(' ').toStdString(), expected.join(' ').toStdString());
}

INSTANTIATE_TEST_SUITE_P(cases, frame_vectors, ::testing::Range(0, static_cast<int>(cases.size())),
                         [](const ::testing::TestParamInfo<int>& param) {
                             QString name = cases[param.param].toObject()["name"].toString();
                             // Each run of characters other than letters and digits becomes one
                             // underscore, e.g. "timing load / h2pos" gives "timing_load_h2pos";
                             // gtest needs these names non-empty and unique.
                             name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
                             return name.toStdString();
                         });

}  // namespace
