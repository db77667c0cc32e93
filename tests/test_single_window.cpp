/*
 * Checks that show_or_raise builds a window through the factory only while the QPointer is empty
 * and otherwise shows the same window again, that deleting the window lets the next call build
 * afresh, and that a factory returning null leaves the pointer null.
 */
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include "desktop/single_window.h"

namespace {

TEST(show_or_raise, creates_once_shows_again_and_creates_afresh_after_the_window_is_gone)
{
    QPointer<QWidget> instance;
    int made = 0;
    const auto make = [&] {
        ++made;
        return new QWidget;
    };
    QWidget* first = desktop::show_or_raise(instance, make);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    first->hide();
    EXPECT_EQ(desktop::show_or_raise(instance, make), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(made, 1);

    // Deleting the widget nulls the QPointer, so the next call must run make again.
    delete first;
    QWidget* second = desktop::show_or_raise(instance, make);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(instance.data(), second);
    delete second;

    // A window that declines to open now leaves nothing behind.
    EXPECT_EQ(desktop::show_or_raise(instance, []() -> QWidget* { return nullptr; }), nullptr);
    EXPECT_TRUE(instance.isNull());
}

}  // namespace
