/*
 * Gives a Qt program's traces its application name and version, and lets them flush once a second
 * from the event loop.
 */
#include "devicelink/trace/qt/recording.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

#include "devicelink/trace/recording_platform.h"

namespace devicelink {

namespace {

class qt_flush_timer final : public flush_timer {
public:
    explicit qt_flush_timer(std::function<void()> flush)
    {
        QObject::connect(&timer_, &QTimer::timeout, std::move(flush));
        // The timer repeats every second until the object and its QTimer are destroyed.
        timer_.start(std::chrono::seconds(1));
    }

private:
    QTimer timer_;
};

}  // namespace

void record_as_this_application()
{
    set_recording_program(QCoreApplication::applicationName().toStdString(),
                          QCoreApplication::applicationVersion().toStdString());
    set_flush_timer_maker([](std::function<void()> flush) -> std::unique_ptr<flush_timer> {
        // Without an application object no timer is made, and the recording then flushes only as
        // its events arrive.
        if (QCoreApplication::instance() == nullptr) {
            return nullptr;
        }
        return std::make_unique<qt_flush_timer>(std::move(flush));
    });
}

}  // namespace devicelink
