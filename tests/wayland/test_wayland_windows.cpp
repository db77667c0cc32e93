// The windows as clients of a Wayland compositor. A compositor that is told to
// maximize a window answers with its own size and disconnects a client whose
// window then keeps another one; a disconnected client ends at once, which
// ends this test program too.
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "adjust/capture_window.h"
#include "adjust/main_window.h"
#include "adjust/remote_window.h"
#include "adjust/timing_window.h"
#include "adjust/windows.h"
#include "flash_fixture.h"
#include "support/build_paths.h"
#include "support/doubles.h"
#include "support/flash_images.h"
#include "update/mcu_dialog.h"
#include "update/update_window.h"

namespace {

// True when the environment says no compositor is available. Both the fixture's platform check and
// each test's skip depend on it.
bool without_compositor()
{
    return qEnvironmentVariableIsSet("ZOVA_NO_WESTON");
}

// Must be the first statement of a test body. GTEST_SKIP returns from the enclosing function, so
// nothing after it runs.
#define SKIP_WITHOUT_COMPOSITOR()                                                        \
    if (without_compositor()) {                                                          \
        GTEST_SKIP() << "weston is not installed: the windows are not tried on Wayland"; \
    }

using request = std::function<void(QWidget&)>;

// What a program, a title bar's button or a compositor can ask of a window.
const std::vector<std::pair<const char*, request>>& requests()
{
    // Built once on the first call and shared. The interleaving test indexes it by a running count
    // modulo its size, so this order is the order of each round. The title bar entry flips the
    // maximized bit, so on a window that kept no such state it always asks for maximized.
    static const std::vector<std::pair<const char*, request>> all{
        {"showMaximized", [](QWidget& w) { w.showMaximized(); }},
        {"showFullScreen", [](QWidget& w) { w.showFullScreen(); }},
        {"setWindowState maximized", [](QWidget& w) { w.setWindowState(Qt::WindowMaximized); }},
        {"setWindowState both", [](QWidget& w) { w.setWindowState(Qt::WindowMaximized | Qt::WindowFullScreen); }},
        // The title bar's maximize button toggles the state of the window's handle.
        {"title bar button",
         [](QWidget& w) { w.windowHandle()->setWindowStates(w.windowHandle()->windowStates() ^ Qt::WindowMaximized); }},
        {"handle full screen", [](QWidget& w) { w.windowHandle()->showFullScreen(); }},
        {"resize", [](QWidget& w) { w.resize(1000, 700); }},
    };
    return all;
}

// Gives the compositor time to answer, and the window time to draw again.
void let_compositor_answer()
{
    // qWait keeps the event loop running, so the compositor's configure events and the redraw are
    // handled during the pause.
    QTest::qWait(150);
}

void expect_designed(QWidget& window, QSize designed, const char* what)
{
    // A window passes only if it kept its exact size, carries neither the maximized nor the
    // full-screen state, and stayed visible. `what` names the request in the failure message.
    EXPECT_EQ(window.size(), designed) << what;
    EXPECT_FALSE(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) << what;
    EXPECT_TRUE(window.isVisible()) << what;
}

// The size at first exposure is taken as the design, and every request is checked against it. A
// request that changed the size would therefore also fail every later check.
void make_every_request(QWidget& window)
{
    // A fatal failure here returns only from this helper, and the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize designed = window.size();
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    for (const auto& [what, make] : requests()) {
        make(window);
        let_compositor_answer();
        expect_designed(window, designed, what);
    }
}

class on_wayland : public flash_testing::flash_test {
protected:
    void SetUp() override
    {
        flash_test::SetUp();
        // With a compositor present, the run must really be on Qt's wayland platform. Otherwise
        // the requests would be tried on some other platform.
        ASSERT_TRUE(without_compositor() || QGuiApplication::platformName() == QStringLiteral("wayland"));
    }
    void TearDown() override
    {
        // The tests never delete the dialog that update::form2() returns, so it is deleted here
        // before the base teardown. Deleting a null pointer does nothing.
        delete update::form2();
        flash_test::TearDown();
    }
    testing_support::desktop_doubles doubles;
};

TEST_F(on_wayland, vsadjust_windows_start_and_keep_their_size_through_every_request)
{
    SKIP_WITHOUT_COMPOSITOR();
    adjust::Form1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.Command1->isEnabled());
    make_every_request(form);

    // Opens three more windows. Each is put through every request and closed before the next one.
    adjust::show_form2();
    adjust::show_form6();
    adjust::show_form5();
    for (QWidget* w : std::initializer_list<QWidget*>{adjust::form2(), adjust::form6(), adjust::form5()}) {
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->objectName().toStdString());
        make_every_request(*w);
        w->close();
    }
}

TEST_F(on_wayland, a_window_shown_maximized_from_the_start_keeps_its_size)
{
    SKIP_WITHOUT_COMPOSITOR();
    update::Form1 form;
    // The size is taken before any show, because maximized is the first state this window is ever
    // asked for.
    const QSize designed = form.size();
    form.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    let_compositor_answer();
    expect_designed(form, designed, "showMaximized before the first show");
}

TEST_F(on_wayland, vsupdate_writes_the_example_package)
{
    SKIP_WITHOUT_COMPOSITOR();
    update::Form1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    make_every_request(form);
    // The queued answer is the path the next file dialog returns, so clicking Command21 updates
    // from the example package.
    doubles.dialogs.answers.push_back(testing_support::source_path("examples/example.z3b"));
    QTest::mouseClick(form.Command21, Qt::LeftButton);
    // The text is read right after the click, so the whole update runs within the click's
    // handling.
    EXPECT_EQ(form.Text1->text(), QStringLiteral("アップデート　正常終了"));
    update::Form2* dialog = update::form2();
    ASSERT_NE(dialog, nullptr);
    make_every_request(*dialog);
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(testing_support::expect_example_package_written(unit));
}

TEST_F(on_wayland, an_update_survives_maximize_and_full_screen_requests_in_its_middle)
{
    SKIP_WITHOUT_COMPOSITOR();
    update::Form1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QSize designed = form.size();

    // Every few milliseconds of the update, the next request, round and round.
    std::size_t made = 0;
    // A timer fires only while the event loop runs. Requests therefore arrive only at the points
    // where the update lets events through.
    QTimer asker;
    asker.setInterval(5);
    QObject::connect(&asker, &QTimer::timeout, [&] {
        // The modulo cycles through the list: with its seven requests, shot eight asks for
        // showMaximized again.
        requests()[made % requests().size()].second(form);
        ++made;
    });
    asker.start();
    doubles.dialogs.answers.push_back(testing_support::source_path("examples/example.z3b"));
    QTest::mouseClick(form.Command21, Qt::LeftButton);
    asker.stop();
    let_compositor_answer();

    // With seven requests, at least fourteen shots must have fired, showing that the update let
    // events in repeatedly.
    EXPECT_GE(made, 2 * requests().size());
    EXPECT_EQ(form.Text1->text(), QStringLiteral("アップデート　正常終了"));
    // This check runs after the timer stopped and after a pause, so the compositor's answer to the
    // last request is included.
    expect_designed(form, designed, "after the update");
    update::Form2* dialog = update::form2();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(testing_support::expect_example_package_written(unit));
}

}  // namespace
