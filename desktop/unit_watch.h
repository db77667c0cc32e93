// Noticing a unit plugged in after a window's start-up check found none: a
// hidraw node appearing in /dev (or its access rules changing, as udev does a
// moment after), or a virtual unit's socket appearing in its folder. The
// kernel tells of these through inotify; nothing is polled, so an idle window
// still never wakes up.
#pragma once

#include <QObject>

#include <functional>

namespace desktop {

// Runs check again after a unit may have been plugged in, until it returns
// true; the watch then ends. It ends with owner too.
void recheck_when_plugged(QObject* owner, std::function<bool()> check);

// Whether any window is still waiting for a unit.
bool waiting_for_unit();

// Tells every waiting window that a unit may have been plugged in, as the
// kernel's notices do (tests; the check runs from the event loop).
void notice_plugged_unit();

}  // namespace desktop
