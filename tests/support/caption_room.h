// Whether the texts of a window fit the room their controls give them.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <string>
#include <vector>

namespace testing_support {

// Every caption that does not fit its control, as "window/control: what".
inline std::vector<std::string> clipped_captions(QWidget& window)
{
    std::vector<std::string> clipped;
    // Each entry reads like "Form1/Label3 \"text\": too wide, needs 120 px, has 96", naming the
    // window by its class name and the control by its object name.
    auto note = [&](const QWidget* w, const QString& text, const char* what, int needs, int has) {
        clipped.push_back(QString("%1/%2 \"%3\": %4, needs %5 px, has %6")
                              .arg(window.metaObject()->className(), w->objectName(), text, QLatin1String(what))
                              .arg(needs)
                              .arg(has)
                              .toStdString());
    };
    // findChildren searches recursively, so controls inside group boxes and other containers are
    // measured too, each with its own font's metrics.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && !label->text().isEmpty()) {
            // The room is the contents rectangle shrunk by the margin on every side: a contents
            // width of 100 with a margin of 4 leaves 92.
            const QRect room =
                label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
            // The whole text is measured as a single line, so word wrapping is not taken into
            // account.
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
            // The style's contents rectangle leaves out the bevel and padding the style draws
            // around the button's text.
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
            if (fm.horizontalAdvance(button->text()) > room.width()) {
                note(w, button->text(), "too wide", fm.horizontalAdvance(button->text()), room.width());
            }
            if (fm.height() > room.height()) {
                note(w, button->text(), "too tall", fm.height(), room.height());
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(w); group != nullptr && !group->title().isEmpty()) {
            // The title needs two average character widths beyond its own advance: with a title of
            // 80 px and an average width of 7, it needs 94, so a box 90 wide is noted.
            const int needs = fm.horizontalAdvance(group->title()) + 2 * fm.averageCharWidth();
            if (needs > group->width()) {
                note(w, group->title(), "too wide", needs, group->width());
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
            // The frame is taken off the top and the bottom: a height of 24 with a frame of 2
            // leaves 20 for the text.
            if (fm.height() > edit->height() - 2 * frame) {
                note(w, edit->text(), "too tall", fm.height(), edit->height() - 2 * frame);
            }
        }
    }
    // An empty result means every caption fits.
    return clipped;
}

}  // namespace testing_support
