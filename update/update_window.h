// vsupdate's main window: recognises the unit and runs update packages.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "desktop/unit_watch.h"
#include "package/run.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QTimer;

namespace update {

// The package being run, as the open dialog returned it.
extern QString package_path;

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up recognition, run when the window loads and again when a
    // unit is plugged in while none was recognised.
    desktop::unit_check_result recognise();
    // "アップデート": choose a package and write its images.
    void run_update();

    QLineEdit* Text1;        // the status line, no caption; accessible name "状態"
    QLineEdit* Text2;        // the message line, no caption; accessible name "メッセージ"
    QFrame* Picture1;        // the progress frame, no caption; accessible name "進行状況"
    QFrame* Shape1;          // the progress bar inside Picture1, no caption
    QPushButton* Command21;  // "アップデート"
    QPushButton* Command1;   // "終了"
    QTimer* Timer1;          // the tick clock, no control

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class window_reporter;
    void set_updating(bool updating);
};

// The main window of the running program (nullptr before it loads).
Form1* main_window();
// Whether an update is writing now.
bool updating();

}  // namespace update
