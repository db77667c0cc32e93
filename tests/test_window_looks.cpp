#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <memory>
#include <string>
#include <vector>

#include "adjust/capture_window.h"
#include "adjust/main_window.h"
#include "adjust/remote_window.h"
#include "adjust/timing_window.h"
#include "desktop/twips.h"
#include "support/doubles.h"
#include "support/virtual_unit.h"
#include "update/mcu_dialog.h"
#include "update/update_window.h"

namespace {

// Every caption that does not fit its control, as "window/control: what".
std::vector<std::string> clipped_captions(QWidget& window)
{
    std::vector<std::string> clipped;
    auto note = [&](const QWidget* w, const QString& text, const char* what, int needs, int has) {
        clipped.push_back(QString("%1/%2 \"%3\": %4, needs %5 px, has %6")
                              .arg(window.metaObject()->className(), w->objectName(), text, QLatin1String(what))
                              .arg(needs)
                              .arg(has)
                              .toStdString());
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && !label->text().isEmpty()) {
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                              -label->margin());
            if (fm.horizontalAdvance(label->text()) > room.width()) {
                note(w, label->text(), "too wide", fm.horizontalAdvance(label->text()), room.width());
            }
            if (fm.height() > room.height()) {
                note(w, label->text(), "too tall", fm.height(), room.height());
            }
        } else if (auto* button = qobject_cast<QPushButton*>(w); button != nullptr && !button->text().isEmpty()) {
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = button->text();
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
            if (fm.horizontalAdvance(button->text()) > room.width()) {
                note(w, button->text(), "too wide", fm.horizontalAdvance(button->text()), room.width());
            }
            if (fm.height() > room.height()) {
                note(w, button->text(), "too tall", fm.height(), room.height());
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(w); group != nullptr && !group->title().isEmpty()) {
            const int needs = fm.horizontalAdvance(group->title()) + 2 * fm.averageCharWidth();
            if (needs > group->width()) {
                note(w, group->title(), "too wide", needs, group->width());
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
            if (fm.height() > edit->height() - 2 * frame) {
                note(w, edit->text(), "too tall", fm.height(), edit->height() - 2 * frame);
            }
        }
    }
    return clipped;
}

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
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        EXPECT_EQ(clipped_captions(*w), std::vector<std::string>{}) << w->windowTitle().toStdString();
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
        EXPECT_LE(QFontMetrics(fitted).horizontalAdvance(label->text()), label->contentsRect().width());
        EXPECT_EQ(fitted.letterSpacing() != designed.letterSpacing(), c.spacing_tightened);
        EXPECT_EQ(fitted.pointSizeF() < designed.pointSizeF(), c.size_reduced);
    }
}

}  // namespace
