// What both windowed programs do before and around their windows: the
// command line they answer, the display check, how they present themselves,
// and taking the unit for a window's operation.
#pragma once

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "devicelink/link.h"
#include "devicelink/qt/event_loop.h"
#include "devicelink/transport/linux_platform.h"
#include "devicelink/unit_lock.h"
#include "translations/language.h"

namespace desktop {

// The one stderr line for a unit whose node may not be opened: names the node
// and the way out.
std::string denied_access_line(const std::string& program, const std::string& node);
// Prints that line for the node discovery was refused, at most once per
// program run; returns the node (empty when none was refused).
std::string report_denied_access();

// Takes the unit for one operation of a window; when another program has it,
// says who through say and gives nothing: the caller sends nothing and leaves
// its controls as they are.
std::optional<devicelink::unit_lock> take_unit(const std::function<void(const QString&)>& say);

// Whether a window can be shown; when not, says so in one line on stderr.
bool display_available(const char* program);

// What --help or --version on the command line asks the program to print,
// when either is there (the first one given wins); nothing else on the
// command line means anything to the windowed programs.
std::optional<std::string> command_line_answer(int argc, char** argv, const char* program);

// The program's icon in every size drawn for it; empty for an unknown program.
QIcon program_icon(const char* program);

// Names the application after the program, for the desktop's menu entry and
// icon, and gives its windows the program's icon.
void present_as(QApplication& app, const char* program);

// Starts a program whose start-up form is Window, talking to the unit through
// the system's HID interfaces.
template <class Window>
int run_program(int argc, char** argv, const char* program)
{
    if (const auto answer = command_line_answer(argc, argv, program)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    if (!display_available(program)) {
        return 1;
    }
    QApplication app(argc, argv);
    // Waits for the unit keep the windows alive.
    devicelink::use_event_loop();
    // The windows are written in Japanese; another desktop language hears
    // their translation.
    const QString windows = language::install(app, QStringLiteral("windows"), language::source::japanese);
    // The parts of the windows Qt draws (the file dialogs, the questions'
    // buttons) speak the windows' language too.
    language::install_qt(app, windows, language::source::japanese);
    // Their lines on the terminal are written in English (desktop/startup.cpp).
    language::install(app, QStringLiteral("desktop_cli"), language::source::english);
    present_as(app, program);
    const devicelink::system_link link;
    Window form;
    form.show();
    return app.exec();
}

}  // namespace desktop
