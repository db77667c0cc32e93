/*
 * Keeps one download flag, a function-local static made on first use, behind every function here.
 * take_unit sends the lock's messages to say, or without one to the main window's status line when
 * that window exists.
 */
#include "adjust/busy.h"

#include <QLineEdit>

#include "adjust/main_window.h"
#include "desktop/startup.h"

namespace adjust {

void download_flag::set_running(bool running)
{
    // The same value emits nothing, so listeners see only real changes.
    if (running == running_) {
        return;
    }
    running_ = running;
    emit changed(running);
}

download_flag& download_state()
{
    static download_flag flag;
    return flag;
}

bool download_running()
{
    return download_state().running();
}

void set_download_running(bool running)
{
    download_state().set_running(running);
}

void on_download_running(QObject* owner, std::function<void(bool)> listener)
{
    // Using owner as the context makes Qt drop the connection when owner is destroyed.
    QObject::connect(&download_state(), &download_flag::changed, owner, std::move(listener));
}

std::optional<devicelink::unit_lock> take_unit(const std::function<void(const QString&)>& say)
{
    return desktop::take_unit([&say](const QString& text) {
        if (say) {
            say(text);
        } else if (Form1* form = main_window()) {
            form->Text1->setText(text);
        }
    });
}

}  // namespace adjust
