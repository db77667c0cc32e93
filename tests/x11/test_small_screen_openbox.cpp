// The remote control on a 1024x600 X11 screen under a window manager
// (openbox) with a 40 px panel along the top: however late the window manager
// tells the window's frame, the window ends up with all of it in the work
// area and every key reachable, start after start; and it fits again when the
// work area changes while it is open.
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

#include "adjust/remote_window.h"
#include "adjust/windows.h"
#include "support/doubles.h"
#include "support/small_screen.h"
#include "support/virtual_unit.h"

namespace {

constexpr int screen_width = 1024;

// A panel along the top that reserves height pixels (its strut), as a
// desktop's panel does.
class panel {
public:
    explicit panel(int height)
    {
        window_.setWindowFlags(Qt::FramelessWindowHint);
        window_.setGeometry(0, 0, screen_width, height);
        window_.show();
        ok_ = QTest::qWaitForWindowExposed(&window_) && reserve(height);
    }

    bool ok() const { return ok_; }

    // _NET_WM_STRUT_PARTIAL: left, right, top, bottom, then the top's extent.
    bool reserve(int height)
    {
        const QString strut = QStringLiteral("0, 0, %1, 0, 0, 0, 0, 0, 0, %2, 0, 0").arg(height).arg(screen_width - 1);
        return QProcess::execute(QStringLiteral("xprop"),
                                 {QStringLiteral("-id"), QString::number(window_.winId()), QStringLiteral("-f"),
                                  QStringLiteral("_NET_WM_STRUT_PARTIAL"), QStringLiteral("32c"),
                                  QStringLiteral("-set"), QStringLiteral("_NET_WM_STRUT_PARTIAL"), strut}) == 0;
    }

private:
    QWidget window_;
    bool ok_ = false;
};

std::string text(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
           std::to_string(r.y());
}

QRect work_area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Shows the remote control and waits until the window manager has framed it
// and every event that brought has been handled.
adjust::Form2* start_remote()
{
    adjust::show_form2();
    adjust::Form2* form = adjust::form2();
    if (form == nullptr || !QTest::qWaitForWindowExposed(form)) {
        return nullptr;
    }
    // Unframed, it is returned as it is, for the check to say so.
    if (QTest::qWaitFor([form] { return !form->windowHandle()->frameMargins().isNull(); }, 5000)) {
        QTest::qWait(300);
    }
    return form;
}

class small_screen_under_openbox : public testing_support::virtual_unit_test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet("ZOVA_NO_XVFB") || qEnvironmentVariableIsSet("ZOVA_NO_OPENBOX")) {
            GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed: the small screen is not tried under a window "
                            "manager";
        }
        virtual_unit_test::SetUp();
    }

    // The whole frame is in the work area, and each key, scrolled into view,
    // is the one found at its place.
    static void expect_fitted(adjust::Form2& form, int start)
    {
        SCOPED_TRACE("start " + std::to_string(start));
        const QMargins frame = form.windowHandle()->frameMargins();
        ASSERT_FALSE(frame.isNull()) << "the window manager never framed the window";
        const QRect outer = form.geometry().marginsAdded(frame);
        EXPECT_TRUE(work_area().contains(outer)) << "frame " << text(outer) << ", work area " << text(work_area());
        EXPECT_NE(form.findChild<QScrollArea*>(), nullptr);
        testing_support::expect_reachable<QPushButton>(form, form.buttons);
    }

    testing_support::desktop_doubles doubles;
};

TEST_F(small_screen_under_openbox, every_key_is_reachable_at_every_start)
{
    panel top(40);
    ASSERT_TRUE(top.ok());
    ASSERT_TRUE(QTest::qWaitFor([] { return work_area() == QRect(0, 40, screen_width, 560); }, 5000))
        << "the work area is y=" << work_area().y() << ", " << work_area().height() << " px";
    for (int start = 1; start <= 10; ++start) {
        adjust::Form2* form = start_remote();
        ASSERT_NE(form, nullptr);
        expect_fitted(*form, start);
        form->close();
        delete adjust::form2();
        QTest::qWait(0);
    }
}

TEST_F(small_screen_under_openbox, a_larger_panel_fits_the_open_window_again)
{
    panel top(40);
    ASSERT_TRUE(top.ok());
    ASSERT_TRUE(QTest::qWaitFor([] { return work_area().top() == 40; }, 5000));
    adjust::Form2* form = start_remote();
    ASSERT_NE(form, nullptr);
    expect_fitted(*form, 1);
    const int before = form->height();
    QSignalSpy changed(QGuiApplication::primaryScreen(), &QScreen::availableGeometryChanged);
    ASSERT_TRUE(top.reserve(100));
    ASSERT_TRUE(changed.wait(5000)) << "the work area did not change";
    EXPECT_EQ(work_area().top(), 100);
    QTest::qWait(300);
    EXPECT_EQ(form->height(), before - 60);
    expect_fitted(*form, 1);
    form->close();
    delete adjust::form2();
}

}  // namespace
