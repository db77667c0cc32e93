#include "adjust/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "adjust/busy.h"
#include "adjust/windows.h"
#include "desktop/desktop.h"
#include "desktop/startup.h"
#include "desktop/twips.h"
#include "desktop/unit_texts.h"
#include "desktop/unit_watch.h"
#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/qt/event_loop.h"
#include "devicelink/tick_clock.h"

namespace adjust {

std::int16_t connected = 0;
QString file_path;

namespace {

Form1* the_main_window = nullptr;

}  // namespace

Form1* main_window()
{
    return the_main_window;
}

Form1::Form1(QWidget* parent) : QWidget(parent)
{
    using desktop::twips_rect;
    the_main_window = this;
    setWindowTitle(QCoreApplication::translate("vsadjust", "ZOVA-3 映像信号調整TOOL Ver 1.11"));
    desktop::fix_size(*this, 7395, 1890);

    Text1 = new QLineEdit(QStringLiteral("Text1"), this);
    Text1->setGeometry(twips_rect(360, 360, 6135, 495));
    Text1->setFont(desktop::japanese_font(QStringLiteral("ＭＳ Ｐゴシック"), 11.25));
    Text1->setAccessibleName(QCoreApplication::translate("vsadjust", "接続状態"));
    Command10 =
        desktop::twips_button(this, QCoreApplication::translate("vsadjust", "zova cmd　load"), 4080, 1200, 1575, 495);
    Command1 = desktop::twips_button(this, QCoreApplication::translate("vsadjust", "入出力映像信号調整"), 240, 1200,
                                     1815, 495);
    Command2 = desktop::twips_button(this, QCoreApplication::translate("vsadjust", "リモートコントロール"), 2160, 1200,
                                     1815, 495);
    Command3 =
        desktop::twips_button(this, QCoreApplication::translate("vsadjust", "キャプチャー"), 5760, 1200, 1575, 495);
    // Tab order follows the design, not the left-to-right placement.
    setTabOrder(Text1, Command10);
    setTabOrder(Command10, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);

    QObject::connect(Command1, &QPushButton::clicked, this, [] { show_form6(); });
    QObject::connect(Command2, &QPushButton::clicked, this, [] { show_form2(); });
    QObject::connect(Command3, &QPushButton::clicked, this, [] { show_form5(); });
    QObject::connect(Command10, &QPushButton::clicked, this, [] { command_file_load(); });

    // A status line: nothing to type, and no blinking cursor to wake an idle program.
    Text1->setReadOnly(true);

    Timer1 = devicelink::start_tick_timer(this);

    // A unit plugged in later is used without a restart, and one refused
    // because another program holds it once it is free.
    if (const desktop::unit_check_result first = connect_check(); first != desktop::unit_check_result::connected) {
        desktop::recheck_when_plugged(
            this, first, [this] { return connected != 0 ? desktop::unit_check_result::connected : connect_check(); });
    }
}

Form1::~Form1()
{
    if (the_main_window == this) {
        the_main_window = nullptr;
    }
}

void Form1::enable_buttons(bool enabled)
{
    for (QPushButton* b : {Command1, Command2, Command3, Command10}) {
        b->setEnabled(enabled);
    }
}

desktop::unit_check_result Form1::connect_check()
{
    const devicelink::unit_check found = devicelink::check_unit();
    if (!found.answers) {
        // A unit that is there but may not be opened, or that another program
        // is using, must not pass for an absent one.
        const std::string denied =
            found.busy || devicelink::device_detected ? std::string() : desktop::report_denied_access();
        const QString cause = found.busy       ? desktop::in_use_text(*found.busy)
                              : denied.empty() ? QString()
                                               : desktop::denied_access_text(QString::fromStdString(denied));
        Text1->setText(
            cause.isEmpty()
                ? QCoreApplication::translate("vsadjust", "ＺＯＶＡ－３　No　Ｃｏｎｎｅｃｔ")
                : QCoreApplication::translate("vsadjust", "ＺＯＶＡ－３　No　Ｃｏｎｎｅｃｔ　%1").arg(cause));
        enable_buttons(false);
        connected = 0;
        return found.busy ? desktop::unit_check_result::refused : desktop::unit_check_result::absent;
    }
    Text1->setText(QCoreApplication::translate("vsadjust", "ＺＯＶＡ－３  Ｃｏｎｎｅｃｔ"));
    enable_buttons(true);
    connected = 1;
    return desktop::unit_check_result::connected;
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Ending here would leave the unit's flash erased and half written.
    if (download_running()) {
        event->ignore();
        return;
    }
    devicelink::close_handles();
    event->accept();
    desktop::ending().end_now();
}

}  // namespace adjust
