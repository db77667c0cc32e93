#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "devicelink/qt/event_loop.h"
#include "devicelink/tick_clock.h"

int main(int argc, char** argv)
{
    // Tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // A runtime folder of this run's own: the units' lock files of one suite
    // never meet those of a suite running beside it, nor the user's.
    // A compositor's socket is named relative to the runtime folder it was
    // started in, so it is named in full before that folder changes.
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (!wayland.isEmpty() && !wayland.startsWith('/')) {
        qputenv("WAYLAND_DISPLAY", qgetenv("XDG_RUNTIME_DIR") + '/' + wayland);
    }
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // No test reaches the computer's own logind: a test that wants one starts
    // a mocked logind on a bus of its own and names it to its programs.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + runtime.path().toLocal8Bit() + "/no-system-bus");
    // Nor do the folders the dialogs remember reach the user's configuration.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // Timing profiles in a folder of this run's own, never the user's.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    devicelink::use_event_loop();
    devicelink::set_tick_interval_for_tests(1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
