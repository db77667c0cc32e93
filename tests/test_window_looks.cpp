/*
 * Shows each of the six program windows, with a virtual unit and desktop doubles in place, and
 * expects no caption to be clipped. It then checks desktop::fit_captions on single labels. A text
 * that fits is left alone, a slight overflow is fixed by tighter letter spacing only, and a larger
 * overflow gets tighter spacing and a smaller point size.
 */
#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adjust/capture_window.h"
#include "adjust/main_window.h"
#include "adjust/remote_window.h"
#include "adjust/timing_window.h"
#include "desktop/twips.h"
#include "support/caption_room.h"
#include "support/doubles.h"
#include "support/virtual_unit.h"
#include "update/mcu_dialog.h"
#include "update/update_window.h"

namespace {

class window_looks : public testing_support::virtual_unit_test {
protected:
    testing_support::desktop_doubles doubles;
};

TEST_F(window_looks, no_caption_is_clipped_in_any_window)
{
    // As the programs do at start-up.
    static const bool fitting = [] {
        desktop::fit_captions_on_show(*QCoreApplication::instance());
        return true;
    }();
    ASSERT_TRUE(fitting);
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.push_back(std::make_unique<adjust::Form1>());
    windows.push_back(std::make_unique<adjust::Form6>());
    windows.push_back(std::make_unique<adjust::Form2>());
    windows.push_back(std::make_unique<adjust::Form5>());
    windows.push_back(std::make_unique<update::Form1>());
    windows.push_back(std::make_unique<update::Form2>());
    for (auto& w : windows) {
        // unique_ptr owns each window, so delete-on-close must stay off to avoid a second delete.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        EXPECT_EQ(testing_support::clipped_captions(*w), std::vector<std::string>{}) << w->windowTitle().toStdString();
    }
}

TEST(caption_fitting, tightens_only_what_does_not_fit_and_spacing_before_size)
{
    struct fit_case {
        const char* text;
        double room_in_widths;  // room, in widths of the text at its designed font
        bool spacing_tightened;
        bool size_reduced;
    };
    // At 1.2 text widths the text fits as designed. At 0.96 it must shrink by 4%, which spacing
    // alone covers. At 0.8 it must shrink by 20%, and the test expects the point size to drop as
    // well.
    const std::vector<fit_case> cases{
        {"clamp width", 1.2, false, false},
        {"clamp width", 0.96, true, false},
        {"リモートコントロール", 0.8, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QWidget window;
        auto* label = new QLabel(QString::fromUtf8(c.text), &window);
        const QFont designed = label->font();
        const int width = QFontMetrics(designed).horizontalAdvance(label->text());
        label->setGeometry(0, 0, static_cast<int>(width * c.room_in_widths), 40);
        desktop::fit_captions(window);
        const QFont fitted = label->font();
        // Whatever fit_captions did, the fitted text must fit the label's contents rect.
        EXPECT_LE(QFontMetrics(fitted).horizontalAdvance(label->text()), label->contentsRect().width());
        EXPECT_EQ(fitted.letterSpacing() != designed.letterSpacing(), c.spacing_tightened);
        EXPECT_EQ(fitted.pointSizeF() < designed.pointSizeF(), c.size_reduced);
    }
}

}  // namespace
