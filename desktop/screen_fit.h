// Windows of a fixed design size on screens smaller than that: the window
// takes the room the screen has and scrolls its content, so that every
// control can still be reached; where the screen is large enough nothing
// changes.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace desktop {

// From now on window fits the available area of its screen whenever it is
// shown or moved to another screen: designed is its size by the design.
void fit_to_screen(QWidget& window, QSize designed);

// The size a window of the designed size takes on a screen with the given
// available area, its frame (title bar and borders) as given, and scroll bars
// scroll_bar pixels wide; designed when it fits.
QSize fitted_size(QSize designed, const QRect& available, const QMargins& frame, int scroll_bar);

}  // namespace desktop
