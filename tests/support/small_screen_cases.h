// The small-screen cases, the same on every display server: the remote
// control, designed taller than a 1024x600 screen's room, scrolls so that
// every key can be reached and used; the other windows keep their designed
// size. Each display server's test runs them in a fixture of its own.
#pragma once

#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include "adjust/main_window.h"
#include "adjust/remote_window.h"
#include "adjust/windows.h"
#include "support/doubles.h"
#include "support/small_screen.h"
#include "support/virtual_unit.h"

namespace testing_support {

class small_screen_cases : public virtual_unit_test {
protected:
    void every_remote_key_can_be_reached()
    {
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 600));
        adjust::show_form2();
        adjust::Form2* form = adjust::form2();
        ASSERT_NE(form, nullptr);
        testing_support::show_placed(*form);
        testing_support::expect_whole_window_on_screen(*form);
        EXPECT_NE(form->findChild<QScrollArea*>(), nullptr);
        testing_support::expect_reachable<QPushButton>(*form, form->buttons);
        // A key scrolled into view sends its frame when clicked.
        unit.log.clear();
        QPushButton* last = form->buttons.back();
        form->findChild<QScrollArea*>()->ensureWidgetVisible(last, 0, 0);
        QTest::mouseClick(last, Qt::LeftButton);
        EXPECT_FALSE(commands().empty());
        form->close();
        delete adjust::form2();
    }

    void windows_that_fit_keep_their_design()
    {
        adjust::Form1 main;
        const QSize designed = main.size();
        testing_support::show_placed(main);
        EXPECT_EQ(main.size(), designed);
        EXPECT_EQ(main.findChild<QScrollArea*>(), nullptr);
    }

    desktop_doubles doubles;
};

}  // namespace testing_support
