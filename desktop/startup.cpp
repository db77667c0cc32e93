/*
 * Carries out what both windowed programs do around their windows. Before any application exists,
 * it answers --help and --version and checks that a display is there. It reports a refused or
 * unusable unit on stderr once per run. After the application exists, present_as names it and
 * installs caption fitting, the read pump and accessibility. Terminal lines go through said, which
 * keeps one translator for the whole run, so they are translated even before QApplication is
 * created.
 */
#include "desktop/startup.h"

#include <QFile>
#include <QTranslator>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/accessibility.h"
#include "desktop/link_pump.h"
#include "desktop/twips.h"
#include "desktop/unit_texts.h"
#include "devicelink/commands.h"
#include "devicelink/qt/denied_note.h"
#include "devicelink/trace/qt/recording.h"
#include "translations/language.h"
#include "zova_version.h"

namespace desktop {

namespace {

bool set(const char* name)
{
    // True only when the variable exists and is not empty, so an exported but empty DISPLAY counts
    // as unset.
    const char* v = std::getenv(name);
    return v != nullptr && v[0] != '\0';
}

// The programs' own lines on the terminal are written in English, as zova3's
// are, and spoken in the desktop's language from the catalogue "desktop_cli".
// Some are said before the application exists, so the translator is asked
// directly rather than through QCoreApplication.
QString said(const char* text)
{
    static const std::unique_ptr<QTranslator> translator =
        language::translator_for(QStringLiteral("desktop_cli"),
                                 language::choose(language::system_request(), language::source::english,
                                                  language::embedded_translations(QStringLiteral("desktop_cli"))));
    // With no translator, or an empty answer for a text that has no translation, the English
    // source is returned.
    if (translator) {
        if (const QString t = translator->translate("desktop cli", text); !t.isEmpty()) {
            return t;
        }
    }
    return QString::fromUtf8(text);
}

// A local X display (":N" or ":N.S") has its socket in /tmp/.X11-unix; a
// display on another host cannot be checked from here and is taken as it is.
bool local_x_display_missing(const std::string& display)
{
    if (display.empty() || display[0] != ':') {
        return false;
    }
    // For ":1.0", find gives 2 and substr(1, 1) is "1". For ":0", find gives npos, npos - 1 is
    // still huge, and substr takes the rest, "0".
    const std::string number = display.substr(1, display.find('.') - 1);
    struct stat st {};
    // Any failure of stat, not only a missing socket, counts as no X server.
    return ::stat(("/tmp/.X11-unix/X" + number).c_str(), &st) != 0;
}

}  // namespace

std::string denied_access_line(const std::string& program, const std::string& node)
{
    return program + ": " + devicelink::denied_access_note(QString::fromStdString(node)).toStdString() + "\n";
}

std::string report_denied_access()
{
    // The flag is set only once a node has been printed. A call made before discovery was refused
    // prints nothing, and a later refusal is still printed. The node is returned on every call.
    static bool reported = false;
    const std::string node = devicelink::denied_path();
    if (!node.empty() && !reported) {
        reported = true;
        const std::string program = QCoreApplication::applicationName().toStdString();
        std::fputs(denied_access_line(program, node).c_str(), stderr);
        std::fflush(stderr);
    }
    // A unit chosen by ZOVA3_DEVICE that is not one: the window says "no
    // unit" as always; this line says why.
    static bool chosen_reported = false;
    const std::string& chosen = devicelink::chosen_interface();
    // Printed only when no node was refused on this call, so a refused node's line is the one
    // shown in that case.
    if (node.empty() && !chosen.empty() && !chosen_reported) {
        chosen_reported = true;
        const QString line = said(QT_TRANSLATE_NOOP(
            "desktop cli", "%1: %2 (ZOVA3_DEVICE) is not a ZOVA-3 that can be used; nothing is sent to it\n"));
        std::fputs(qPrintable(line.arg(QCoreApplication::applicationName(), QString::fromStdString(chosen))), stderr);
        std::fflush(stderr);
    }
    return node;
}

std::optional<devicelink::unit_lock> take_unit(const std::function<void(const QString&)>& say)
{
    return devicelink::take_unit([&say](const devicelink::lock_holder& holder) { say(in_use_text(holder)); });
}

bool display_available(const char* program)
{
    // A chosen Qt platform or a Wayland display is left for Qt to check; only an X display named
    // by DISPLAY is checked here.
    if (set("QT_QPA_PLATFORM") || set("WAYLAND_DISPLAY")) {
        return true;
    }
    if (!set("DISPLAY")) {
        const QString line = said(QT_TRANSLATE_NOOP(
            "desktop cli", "%1: no display to show its window on (DISPLAY and WAYLAND_DISPLAY are not set)\n"));
        std::fputs(qPrintable(line.arg(QString::fromUtf8(program))), stderr);
        return false;
    }
    // getenv cannot return null here, because set("DISPLAY") was true just above.
    const std::string display = std::getenv("DISPLAY");
    if (local_x_display_missing(display)) {
        const QString line = said(
            QT_TRANSLATE_NOOP("desktop cli", "%1: no display to show its window on (no X server at DISPLAY=%2)\n"));
        std::fputs(qPrintable(line.arg(QString::fromUtf8(program), QString::fromStdString(display))), stderr);
        return false;
    }
    return true;
}

namespace {

struct program_text {
    std::string_view program;
    const char* summary;
};

// Looked up by exact program name for --help. A name not listed gets the usage and the common
// lines without a summary.
constexpr program_text program_texts[] = {
    {"vsadjust", QT_TRANSLATE_NOOP("desktop cli",
                                   "Opens the ZOVA-3 adjustment tool: live adjustment of the unit's signal timing\n"
                                   "(with timing data files), its remote-control keys, frame capture to BMP files\n"
                                   "and a command-file load into its flash.\n")},
    {"vsupdate", QT_TRANSLATE_NOOP("desktop cli",
                                   "Opens the ZOVA-3 updater: writes the images of an update package (*.z3b)\n"
                                   "into the unit's flash, verifies each one, and starts the rewrite of its\n"
                                   "microcontroller.\n")},
};

}  // namespace

std::optional<std::string> command_line_answer(int argc, char** argv, const char* program)
{
    const std::string name = program;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--version") {
            return name + " " + ZOVA_VERSION + "\n";
        }
        if (word == "--help") {
            const QString program_name = QString::fromUtf8(program);
            // %1 is the program's name, both in the usage line and in the manual page reference of
            // the closing text.
            QString text = said(QT_TRANSLATE_NOOP("desktop cli", "Usage: %1 [--help | --version]\n")).arg(program_name);
            for (const auto& t : program_texts) {
                if (t.program == name) {
                    text += said(t.summary);
                }
            }
            text +=
                said(QT_TRANSLATE_NOOP("desktop cli",
                                       "The unit is looked for among the hidraw nodes, then among the virtual units\n"
                                       "(zova3-sim). See %1(1).\n"
                                       "\n"
                                       "  --help     print this text and exit\n"
                                       "  --version  print the version and exit\n"))
                    .arg(program_name);
            return text.toStdString();
        }
    }
    return std::nullopt;
}

QIcon program_icon(const char* program)
{
    QIcon icon;
    // Each size is added only when its resource exists, for example ":/icons/vsupdate-48.png";
    // sizes not drawn are skipped.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString file = QString(":/icons/%1-%2.png").arg(QString::fromUtf8(program)).arg(size);
        if (QFile::exists(file)) {
            icon.addFile(file, QSize(size, size));
        }
    }
    return icon;
}

void present_as(QApplication& app, const char* program)
{
    // The name set here is the one report_denied_access and the other stderr lines print before
    // the colon.
    QApplication::setApplicationName(QString::fromUtf8(program));
    QApplication::setApplicationVersion(ZOVA_VERSION);
    devicelink::record_as_this_application();
    // For example, "jp.zova3.vsadjust", which ties the windows to the desktop's menu entry for
    // that program.
    QGuiApplication::setDesktopFileName(QString("jp.zova3.") + QString::fromUtf8(program));
    app.setWindowIcon(program_icon(program));
    fit_captions_on_show(app);
    // From here on, a read waiting for the unit repaints the windows but holds user input until
    // the reply is in.
    repaint_during_reads();
    install_accessibility();
}

}  // namespace desktop
