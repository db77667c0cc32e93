// Noticing a unit plugged in after a window's start-up check found none: a
// hidraw node appearing in /dev (or its access rules changing, as udev does a
// moment after), or a virtual unit's socket appearing in its folder. The
// kernel tells of these through inotify; nothing is polled, so an idle window
// still never wakes up. A check refused because another program holds the
// unit runs again when that program lets it go: the kernel tells of each
// close of the file the unit's lock is on, and the lock is looked at then.
#pragma once

#include <QObject>

#include <functional>

namespace desktop {

// What a window's start-up check found.
enum class unit_check_result {
    connected,  // the unit answered: nothing more to wait for
    absent,     // no unit (or one that does not answer): wait for a notice
    refused,    // another program holds the unit: ask again once it lets go
};

// Runs check again after a unit may have been plugged in, or after the
// program that held it when it was refused let it go, until it finds the unit
// connected; the watch then ends. It ends with owner too. first: what the window's own check found just now.
void recheck_when_plugged(QObject* owner, unit_check_result first, std::function<unit_check_result()> check);

// Whether any window is still waiting for a unit.
bool waiting_for_unit();

// Tells every waiting window that a unit may have been plugged in, as the
// kernel's notices do (tests; the check runs from the event loop).
void notice_plugged_unit();

}  // namespace desktop
