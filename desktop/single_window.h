// Windows that exist once per program: the first showing creates the window,
// later ones show the same window again and bring it forward.
#pragma once

#include <QPointer>
#include <QWidget>

namespace desktop {

// Shows the window held in instance, creating it first with make when there
// is none (make may decline with nullptr: the window is not to open now).
// Returns the window, or nullptr when make declined.
template <class Window, class Make>
Window* show_or_raise(QPointer<Window>& instance, Make make)
{
    if (instance.isNull()) {
        instance = make();
        if (instance.isNull()) {
            return nullptr;
        }
    }
    instance->show();
    instance->raise();
    instance->activateWindow();
    return instance.data();
}

}  // namespace desktop
