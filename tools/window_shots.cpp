// window_shots: opens each of the six windows against the unit it finds (the
// virtual unit, for scripts/screenshots.sh), drives it to a state worth
// showing, and saves what it draws as a PNG in the folder given. The windows
// speak the desktop's language; a translation adds its code to the names
// (vsadjust-main-en.png).
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include "adjust/capture_window.h"
#include "adjust/main_window.h"
#include "adjust/remote_window.h"
#include "adjust/timing_window.h"
#include "adjust/windows.h"
#include "desktop/desktop.h"
#include "desktop/startup.h"
#include "devicelink/link.h"
#include "devicelink/qt/event_loop.h"
#include "devicelink/tick_clock.h"
#include "devicelink/transport/linux_platform.h"
#include "translations/language.h"
#include "update/mcu_dialog.h"
#include "update/update_window.h"

namespace {

// Answers the updater's open dialog with the package given on the command line.
class package_dialog final : public desktop::file_dialogs {
public:
    explicit package_dialog(QString package) : package_(std::move(package)) {}
    QString open_file(const desktop::file_request&) override { return package_; }
    QString save_file(const desktop::file_request&) override { return {}; }
    bool confirm(const QString&, const QString&) override { return false; }

private:
    QString package_;
};

void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        devicelink::wait_ticks(1);
    }
}

QString suffix;

bool shoot(QWidget* window, const QDir& folder, const char* name)
{
    if (window == nullptr) {
        std::fprintf(stderr, "window_shots: no window for %s\n", name);
        return false;
    }
    window->show();
    window->raise();
    settle();
    const QString path = folder.filePath(QString::fromLatin1(name) + suffix + ".png");
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "window_shots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_shots OUTPUT-FOLDER PACKAGE.z3b\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const devicelink::system_link link;
    devicelink::use_event_loop();
    devicelink::set_tick_interval_for_tests(1);
    const QString chosen = language::install(app, QStringLiteral("windows"), language::source::japanese);
    if (!chosen.isEmpty()) {
        suffix = u'-' + chosen;
    }
    desktop::present_as(app, "vsadjust");  // as the programs start: icons, fitted captions

    bool ok = true;
    adjust::Form1 main;
    ok &= shoot(&main, folder, "vsadjust-main");
    adjust::show_form6();
    ok &= shoot(adjust::form6(), folder, "vsadjust-timing");
    adjust::show_form2();
    ok &= shoot(adjust::form2(), folder, "vsadjust-remote");
    adjust::show_form5();
    if (adjust::Form5* capture = adjust::form5()) {
        capture->show();
        capture->Command2->click();  // one read-out of the unit's picture
    }
    ok &= shoot(adjust::form5(), folder, "vsadjust-capture");
    for (QWidget* w : QApplication::topLevelWidgets()) {
        w->hide();
    }
    // As when vsadjust ends: the unit is free for the updater.
    devicelink::close_handles();

    package_dialog dialog(QString::fromLocal8Bit(argv[2]));
    desktop::set_dialogs(&dialog);
    update::Form1 updater;
    updater.show();
    updater.Command21->click();  // the whole package, then the microcontroller dialog
    ok &= shoot(&updater, folder, "vsupdate-main");
    ok &= shoot(update::form2(), folder, "vsupdate-mcu");
    desktop::set_dialogs(nullptr);
    return ok ? 0 : 1;
}
