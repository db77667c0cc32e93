#include "desktop/link_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include "devicelink/link.h"

namespace desktop {

void repaint_during_reads()
{
    devicelink::set_read_pump([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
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
