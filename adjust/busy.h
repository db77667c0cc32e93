// While the command-file load streams into the unit's flash, no other window
// of vsadjust may send, and the program must not end: windows follow the
// flag's changes and disable their sending controls meanwhile.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "devicelink/unit_lock.h"

namespace adjust {

class download_flag final : public QObject {
    Q_OBJECT
public:
    bool running() const { return running_; }
    // Tells `changed` when the value changes.
    void set_running(bool running);

signals:
    void changed(bool running);

private:
    bool running_ = false;
};

// The program's one flag.
download_flag& download_state();

bool download_running();
void set_download_running(bool running);
// Connects listener to the flag's changes for as long as owner (a window) exists.
void on_download_running(QObject* owner, std::function<void(bool)> listener);

// Takes the unit for one operation (a load, a capture, an exchange). When
// another program has it, says who on the status line (say, or the main
// window's) and gives nothing: the caller sends nothing and leaves its
// controls as they are.
std::optional<devicelink::unit_lock> take_unit(const std::function<void(const QString&)>& say = {});

}  // namespace adjust
