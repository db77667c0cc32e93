#include "devicelink/tick_clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace devicelink {

std::int16_t tick_count = 0;

namespace {

int interval_ms = default_tick_interval_ms;
// The program's tick timer (the latest one made), if it still exists.
QPointer<QTimer> program_timer;

QTimer* make_timer(QObject* parent)
{
    auto* timer = new QTimer(parent);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(interval_ms);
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

}  // namespace

void tick()
{
    tick_count = static_cast<std::int16_t>((tick_count + 1) & 0xFFF);
}

QTimer* start_tick_timer(QObject* parent)
{
    QTimer* timer = make_timer(parent);
    program_timer = timer;
    return timer;
}

void wait_ticks(int n)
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

void pump_events()
{
    QCoreApplication::processEvents();
}

void set_tick_interval_for_tests(int ms)
{
    interval_ms = ms;
}

int tick_interval_ms()
{
    return interval_ms;
}

}  // namespace devicelink
