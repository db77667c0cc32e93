#include "desktop/screen_fit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace desktop {

namespace {

// The frame the window manager will put around the window. Before the window
// is mapped an X11 window manager has not told it yet: a title bar's height
// is assumed then, so that a window that would only just fit is not placed
// with its title off the screen. Without a window manager (offscreen) there
// is none.
QMargins frame_of(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    const QMargins known = handle != nullptr ? handle->frameMargins() : QMargins();
    if (!known.isNull()) {
        return known;
    }
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal")) {
        return {};
    }
    return {0, QFontMetrics(window.font()).height() * 2, 0, 0};
}

// Fits the window again whenever what its fit depends on may have changed: it
// is shown, it moves to another screen, the window manager tells its frame
// (which comes with a move or an exposure, at no set time after the show),
// or the screen's work area changes (a panel comes, goes or grows). Each fit
// is done once the events of the moment are handled, so that a burst of them
// makes one fit.
class screen_fitter final : public QObject {
public:
    screen_fitter(QWidget& window, QSize designed) : QObject(&window), window_(window), designed_(designed)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::ScreenChangeInternal:
                watch_handle();
                watch_screen();
                fit();
                schedule();
                break;
            case QEvent::Move:
            case QEvent::Resize:
                if (window_.isVisible()) {
                    schedule();
                }
                break;
            default:
                break;
            }
        } else if (watched == handle_ && event->type() == QEvent::Expose) {
            schedule();
        }
        return false;
    }

private:
    void schedule()
    {
        if (!scheduled_) {
            scheduled_ = true;
            QTimer::singleShot(0, this, [this] {
                scheduled_ = false;
                if (window_.isVisible()) {
                    fit();
                }
            });
        }
    }

    void fit()
    {
        QScreen* screen = window_.screen();
        if (screen == nullptr) {
            return;
        }
        const int scroll_bar = window_.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const QRect room = screen->availableGeometry();
        const QMargins frame = frame_of(window_);
        const QSize size = fitted_size(designed_, room, frame, scroll_bar);
        if (size == designed_ && area_ == nullptr) {
            return;
        }
        if (area_ == nullptr) {
            wrap();
        }
        if (window_.size() != size) {
            window_.setFixedSize(size);
        }
        area_->setGeometry(0, 0, size.width(), size.height());
        // Placed so that all of it, title bar and borders, is in the room.
        // Moved by the difference, whether or not the window's position counts
        // the frame yet; asked once for each place, so that a window manager
        // that keeps it elsewhere is not asked again and again.
        const QRect outer = QRect(window_.geometry().topLeft(), size).marginsAdded(frame);
        const QPoint shift(into(outer.left(), outer.right(), room.left(), room.right()),
                           into(outer.top(), outer.bottom(), room.top(), room.bottom()));
        if (!shift.isNull()) {
            const QPoint target = window_.pos() + shift;
            if (target != asked_) {
                asked_ = target;
                window_.move(target);
            }
        } else {
            asked_ = QPoint();
        }
    }

    // How far a span from first to last moves to lie between low and high,
    // its start kept in when it is longer.
    static int into(int first, int last, int low, int high)
    {
        if (last > high) {
            return std::max(high - last, low - first);
        }
        return first < low ? low - first : 0;
    }

    // The window manager's frame shows in the native window's exposures.
    void watch_handle()
    {
        QWindow* handle = window_.windowHandle();
        if (handle != nullptr && handle != handle_) {
            if (handle_ != nullptr) {
                handle_->removeEventFilter(this);
            }
            handle_ = handle;
            handle_->installEventFilter(this);
        }
    }

    void watch_screen()
    {
        QScreen* screen = window_.screen();
        if (screen == screen_) {
            return;
        }
        disconnect(work_area_);
        screen_ = screen;
        if (screen != nullptr) {
            work_area_ = connect(screen, &QScreen::availableGeometryChanged, this, [this] { schedule(); });
        }
    }

    // The window's controls move into a scrolled page of the designed size;
    // each keeps its place on it, and the keyboard's order is kept.
    void wrap()
    {
        std::vector<QPointer<QWidget>> chain;
        for (QWidget* w = window_.nextInFocusChain(); w != nullptr && w != &window_; w = w->nextInFocusChain()) {
            chain.emplace_back(w);
        }
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("page"));
        page->setFixedSize(designed_);
        page->setPalette(window_.palette());
        page->setAutoFillBackground(window_.autoFillBackground());
        page->setFont(window_.font());
        const QObjectList children = window_.children();
        for (QObject* child : children) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w == nullptr || w->isWindow()) {
                continue;
            }
            const QRect place = w->geometry();
            const bool hidden = w->isHidden();
            w->setParent(page);
            w->setGeometry(place);
            w->setHidden(hidden);
        }
        area_ = new QScrollArea(&window_);
        area_->setObjectName(QStringLiteral("scroll"));
        area_->setFrameShape(QFrame::NoFrame);
        area_->setWidgetResizable(false);
        area_->setFocusPolicy(Qt::NoFocus);
        area_->setWidget(page);
        area_->show();
        for (std::size_t i = 1; i < chain.size(); ++i) {
            if (!chain[i - 1].isNull() && !chain[i].isNull() && chain[i - 1]->focusPolicy() != Qt::NoFocus &&
                chain[i]->focusPolicy() != Qt::NoFocus) {
                QWidget::setTabOrder(chain[i - 1], chain[i]);
            }
        }
    }

    QWidget& window_;
    QSize designed_;
    QScrollArea* area_ = nullptr;
    QPointer<QWindow> handle_;
    QPointer<QScreen> screen_;
    QMetaObject::Connection work_area_;
    bool scheduled_ = false;
    QPoint asked_;
};

}  // namespace

QSize fitted_size(QSize designed, const QRect& available, const QMargins& frame, int scroll_bar)
{
    const int width_room = available.width() - frame.left() - frame.right();
    const int height_room = available.height() - frame.top() - frame.bottom();
    const bool too_high = designed.height() > height_room;
    const bool too_wide = designed.width() > width_room;
    if (!too_high && !too_wide) {
        return designed;
    }
    // A scroll bar along one side takes room from the other.
    return {std::min(designed.width() + (too_high ? scroll_bar : 0), width_room),
            std::min(designed.height() + (too_wide ? scroll_bar : 0), height_room)};
}

void fit_to_screen(QWidget& window, QSize designed)
{
    new screen_fitter(window, designed);
}

}  // namespace desktop
