// The tick clock in a Qt program: waits run the event loop, so windows repaint
// and take input while the unit is paced.
#pragma once

class QObject;
class QTimer;

namespace devicelink {

// Makes waits run Qt's event loop; every Qt program calls it at start-up.
void use_event_loop();
// The timer that advances tick_count (a main window's Timer1), owned by parent;
// also makes waits run the event loop. It runs only while a wait needs it, so
// that an idle program does not wake.
QTimer* start_tick_timer(QObject* parent);

}  // namespace devicelink
