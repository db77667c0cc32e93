#include "desktop/link_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include "devicelink/link.h"

namespace desktop {

void repaint_during_reads()
{
    devicelink::set_read_pump([] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // On X11 the input held back here is set aside and looked at again
        // only when the X connection next wakes the event loop, which may be
        // long after the read: the wake makes the next pump that lets input in
        // (a tick wait, the next frame of a download, the loop itself) take it.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            dispatcher->wakeUp();
        }
    });
}

void when_link_free(QObject* context, std::function<void()> what)
{
    if (!devicelink::reply_pending()) {
        what();
        return;
    }
    // Posted events queued from inside a pump are delivered by the next one,
    // so this asks again every slice of the read until the reply is in.
    QMetaObject::invokeMethod(
        context, [context, what = std::move(what)]() mutable { when_link_free(context, std::move(what)); },
        Qt::QueuedConnection);
}

}  // namespace desktop
