#include "devicelink/qt/event_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include "devicelink/tick_clock.h"

namespace devicelink {

namespace {

// The program's tick timer (the latest one made), if it still exists.
QPointer<QTimer> program_timer;

QTimer* make_timer(QObject* parent)
{
    auto* timer = new QTimer(parent);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(tick_interval_ms());
    QObject::connect(timer, &QTimer::timeout, [] { tick(); });
    return timer;
}

// The timer waits run: the program's, or for a tool or test without a main
// window, a spare one that lives as long as the application.
QTimer* tick_source()
{
    static QPointer<QTimer> spare;
    if (!program_timer.isNull()) {
        return program_timer;
    }
    if (spare.isNull()) {
        spare = make_timer(QCoreApplication::instance());
    }
    return spare;
}

class qt_event_pump final : public event_pump {
public:
    void wait_ticks(int n) override
    {
        QPointer<QTimer> timer = tick_source();
        // The outermost wait starts the timer and stops it again.
        bool started_here = false;
        const auto run = [&] {
            if (!timer->isActive()) {
                timer->start();
                started_here = true;
            }
        };
        run();
        tick_count = 0;
        while (tick_count < n) {
            if (timer.isNull()) {  // its window went away inside the wait
                timer = tick_source();
                run();
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (started_here && !timer.isNull()) {
            timer->stop();
        }
    }

    void pump_events() override { QCoreApplication::processEvents(); }
};

qt_event_pump event_loop_pump;

}  // namespace

void use_event_loop()
{
    set_event_pump(&event_loop_pump);
}

QTimer* start_tick_timer(QObject* parent)
{
    use_event_loop();
    QTimer* timer = make_timer(parent);
    program_timer = timer;
    return timer;
}

}  // namespace devicelink
