// vsadjust's capture window: freezes the unit's picture, reads one frame out
// line by line, shows it and saves it as a BMP file.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

#include "capture/capture.h"

class QPlainTextEdit;
class QPushButton;

namespace adjust {

// The picture box: keeps what was drawn into it and shows it scaled to its
// own size, so covering the window loses nothing.
class picture_box : public QWidget {
    Q_OBJECT
public:
    explicit picture_box(QWidget* parent = nullptr);
    // A fresh surface of width × height picture pixels in the background colour.
    void clear_picture(int width, int height);
    // Repaints the part of the box that shows picture line y.
    void line_drawn(int y);

    QImage image;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class Form5 : public QWidget {
    Q_OBJECT
public:
    explicit Form5(QWidget* parent = nullptr);

    picture_box* Picture1;  // the picture, no caption; accessible name "キャプチャー画像"
    QPushButton* Command1;  // "静止"; "静止中" while the picture is frozen
    QPushButton* Command2;  // "キャプチャー"
    QPushButton* Command3;  // "停止"
    QPushButton* Command4;  // "BMP保存"
    QPushButton* Command5;  // "終了"
    QPlainTextEdit* Text1;  // the messages, no caption; accessible name "メッセージ"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fpga_check();
    void freeze_switch();
    void read_out();
    void place_picture();
    void save();
    void update_buttons();

    bool ready = false;          // the unit is set up for capture
    bool check_pending = false;  // loaded during a download; checks when it ends
    bool checked = false;        // the check ran; until then a press runs it first
    bool attempted = false;      // a read-out ran since the load
    bool reading = false;
    bool close_after_reading = false;
};

// The capture window while it is loaded, else nullptr.
Form5* form5();

}  // namespace adjust
