#pragma once

#include <QApplication>

#include <string>

#include "devicelink/link.h"
#include "devicelink/linux_platform.h"

namespace desktop {

// The one stderr line for a unit whose node may not be opened: names the node
// and the way out.
std::string denied_access_line(const std::string& program, const std::string& node);
// Prints that line for the node discovery was refused, at most once per
// program run; returns the node (empty when none was refused).
std::string report_denied_access();

// Whether a window can be shown; when not, says so in one line on stderr.
bool display_available(const char* program);

// Starts a program whose start-up form is Window, talking to the unit through
// the system's HID interfaces.
template <class Window>
int run_program(int argc, char** argv, const char* program)
{
    if (!display_available(program)) {
        return 1;
    }
    QApplication app(argc, argv);
    devicelink::linux_platform platform;
    devicelink::set_platform(&platform);
    Window form;
    form.show();
    return app.exec();
}

}  // namespace desktop
