#include "adjust/busy.h"

namespace adjust {

void download_flag::set_running(bool running)
{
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
    QObject::connect(&download_state(), &download_flag::changed, owner, std::move(listener));
}

}  // namespace adjust
