#include "desktop/twips.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWindow>

#include <utility>

#include "desktop/screen_fit.h"

namespace desktop {

namespace {

// The caption of a control and the room it is drawn in; no caption: empty.
std::pair<QString, int> caption_and_room(QWidget& control, const QFont& font)
{
    const QFontMetrics fm(font);
    if (auto* label = qobject_cast<QLabel*>(&control);
        label != nullptr && !label->text().isEmpty() && label->textFormat() != Qt::RichText) {
        return {label->text(), label->contentsRect().width() - 2 * label->margin()};
    }
    if (auto* button = qobject_cast<QPushButton*>(&control); button != nullptr && !button->text().isEmpty()) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        return {button->text(), button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width()};
    }
    if (auto* group = qobject_cast<QGroupBox*>(&control); group != nullptr && !group->title().isEmpty()) {
        return {group->title(), group->width() - 2 * fm.averageCharWidth()};
    }
    return {};
}

class caption_fitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow()) {
                fit_captions(*w);
            }
        }
        return false;
    }
};

constexpr Qt::WindowStates beyond_design = Qt::WindowMaximized | Qt::WindowFullScreen;

// Runs as soon as the state was asked for, before the request has left the
// program. On Wayland the compositor answers a maximize with a size the window
// cannot take, and a window that then keeps its own size is disconnected;
// asking for the normal state again is not sent while the maximized one is
// still unconfirmed, so the surface is dropped and made anew instead.
void keep_designed_size(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    if (handle == nullptr || !(handle->windowStates() & beyond_design)) {
        return;
    }
    const bool remake = window.isVisible() && QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
    if (remake) {
        window.hide();
    }
    window.setWindowState(window.windowState() & ~beyond_design);
    if (handle->windowStates() & beyond_design) {
        handle->setWindowStates(handle->windowStates() & ~beyond_design);
    }
    if (remake) {
        window.show();
    }
}

}  // namespace

void fix_size(QWidget& window, int width, int height)
{
    window.setFixedSize(twips_size(width, height));
    fit_to_screen(window, twips_size(width, height));
    Qt::WindowFlags type = window.windowFlags() & Qt::WindowType_Mask;
    if (type == Qt::Widget) {
        type = Qt::Window;
    }
    window.setWindowFlags(type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The state is watched on the window's handle, which must exist before the
    // first show: a window shown maximized asks for it as it appears.
    window.createWinId();
    QWidget* watched = &window;
    QObject::connect(window.windowHandle(), &QWindow::windowStateChanged, &window,
                     [watched](Qt::WindowState) { keep_designed_size(*watched); });
}

void fit_caption(QWidget& control)
{
    QFont font = control.font();
    const auto [text, room] = caption_and_room(control, font);
    if (text.isEmpty() || QFontMetrics(font).horizontalAdvance(text) <= room) {
        return;
    }
    for (int spacing = 99; spacing >= 92; --spacing) {
        font.setLetterSpacing(QFont::PercentageSpacing, spacing);
        if (QFontMetrics(font).horizontalAdvance(text) <= room) {
            control.setFont(font);
            return;
        }
    }
    const double designed = font.pointSizeF();
    for (double points = designed - 0.25; points >= designed * 0.7; points -= 0.25) {
        font.setPointSizeF(points);
        if (QFontMetrics(font).horizontalAdvance(text) <= room) {
            break;
        }
    }
    control.setFont(font);
}

void fit_captions(QWidget& window)
{
    for (QWidget* w : window.findChildren<QWidget*>()) {
        fit_caption(*w);
    }
}

void fit_captions_on_show(QObject& application)
{
    application.installEventFilter(new caption_fitter(&application));
}

QFont japanese_font(const QString& designed_family, double points)
{
    QFont font;
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(designed_family)) {
        font.setFamily(designed_family);
    } else {
        font.setStyleHint(QFont::SansSerif);
        QStringList families;
        for (const char* name : {"Noto Sans CJK JP", "Noto Sans JP", "IPAPGothic", "VL PGothic"}) {
            if (installed.contains(name)) {
                families << name;
            }
        }
        families << "sans-serif";
        font.setFamilies(families);
    }
    font.setPointSizeF(points);
    return font;
}

}  // namespace desktop
