// Checks shared by the small-screen tests on each display server: a window
// designed taller than the screen still fits on it, title bar and all, and
// each of its controls can be scrolled into view and used there.
#pragma once

#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <span>

namespace testing_support {

// Shows window and waits until the display server has placed it.
inline void show_placed(QWidget& window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);  // the frame's size comes after the first exposure
}

inline void expect_whole_window_on_screen(QWidget& window)
{
    const QRect room = window.screen()->availableGeometry();
    const QMargins frame = window.windowHandle()->frameMargins();
    EXPECT_LE(window.height() + frame.top() + frame.bottom(), room.height())
        << "frame " << frame.top() << "+" << frame.bottom() << ", room " << room.height();
    EXPECT_LE(window.width() + frame.left() + frame.right(), room.width());
}

// Every control can be brought into the window's view and is the one found
// at its place there, so that a click reaches it.
template <class Control>
void expect_reachable(QWidget& window, std::span<Control* const> controls)
{
    auto* area = window.findChild<QScrollArea*>();
    for (Control* c : controls) {
        if (area != nullptr) {
            area->ensureWidgetVisible(c, 0, 0);
        }
        QTest::qWait(0);
        const QRect place(c->mapTo(&window, QPoint(0, 0)), c->size());
        EXPECT_TRUE(window.rect().contains(place)) << c->objectName().toStdString() << " at " << place.y();
        QWidget* found = window.childAt(place.center());
        EXPECT_TRUE(found == c || (found != nullptr && c->isAncestorOf(found))) << c->objectName().toStdString();
    }
}

}  // namespace testing_support
