// The windows were designed in twips: 15 twips are one pixel at 96 dpi.
#pragma once

#include <QFont>
#include <QPushButton>
#include <QRect>
#include <QSize>

namespace desktop {

constexpr int px(int twips)
{
    return (twips * 2 + 15) / 30;  // nearest pixel
}

inline QRect twips_rect(int left, int top, int width, int height)
{
    return {px(left), px(top), px(width), px(height)};
}

inline QSize twips_size(int width, int height)
{
    return {px(width), px(height)};
}

// Gives a window its designed size for good: it cannot be resized, offers no
// maximize button where the window manager honours the hint, and a request to
// maximize it or show it full screen (from the program, a title bar or the
// compositor) leaves it as it was.
void fix_size(QWidget& window, int width, int height);

// A command button with its caption, placed in twips on parent.
inline QPushButton* twips_button(QWidget* parent, const QString& caption, int left, int top, int width, int height)
{
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(twips_rect(left, top, width, height));
    return b;
}

// Tightens a caption that would not fit its control with the fonts at hand
// (faces other than the designed one run wider): first the letter spacing, a
// little at most, then the size, so that the whole caption stays visible.
// Labels, text buttons and group box titles; other controls are left alone.
void fit_caption(QWidget& control);
// Every caption in a window.
void fit_captions(QWidget& window);
// From now on, every window's captions are fitted when it is shown.
void fit_captions_on_show(QObject& application);

// The designed face where it is installed, else the system's Japanese sans-serif.
QFont japanese_font(const QString& designed_family, double points);

}  // namespace desktop
