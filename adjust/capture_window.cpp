/*
 * Runs the capture window, whose state is shared with the capture routines through capture
 * globals: freeze state, stop request, pixel store and picture size. Every action that sends takes
 * the unit first, and the unit's readiness check must run before the first send. A window loaded
 * during a command-file load puts that check off until the load ends. A read-out copies each
 * finished line of the pixel store into the picture box's image and pumps events, so Stop and
 * closing act during the read.
 */
#include "adjust/capture_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <cmath>

#include "adjust/busy.h"
#include "adjust/main_window.h"
#include "adjust/windows.h"
#include "capture/bmp.h"
#include "desktop/desktop.h"
#include "desktop/link_pump.h"
#include "desktop/single_window.h"
#include "desktop/twips.h"
#include "desktop/unit_texts.h"
#include "devicelink/tick_clock.h"
#include "files/qt/input_file.h"

namespace adjust {

namespace {

// Qt clears this when the window is deleted, which close does through WA_DeleteOnClose, so form5
// then yields nullptr.
QPointer<Form5> current;

// Design rectangle of the picture box, in twips.
constexpr int picture_left = 240;
constexpr int picture_top = 0;
constexpr int picture_design_width = 8000;
constexpr int picture_design_height = 4500;

QString caption_frozen()
{
    return QCoreApplication::translate("capture", "静止中");
}

QString caption_live()
{
    return QCoreApplication::translate("capture", "静止");
}

}  // namespace

Form5* form5()
{
    return current;
}

void show_form5()
{
    desktop::show_or_raise(current, [] {
        auto* form = new Form5;
        form->setAttribute(Qt::WA_DeleteOnClose);
        return form;
    });
}

picture_box::picture_box(QWidget* parent) : QWidget(parent)
{
    // paintEvent covers each asked-for pixel, with the scaled image or the window colour, so Qt
    // need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void picture_box::clear_picture(int width, int height)
{
    // RGB32 rows hold one QRgb per pixel, which the read-out writes through scanLine. The fill
    // leaves lines not yet read in the background colour.
    image = QImage(width, height, QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    update();
}

void picture_box::line_drawn(int y)
{
    if (image.isNull()) {
        return;
    }
    // Maps picture line y to box rows, with one row of slack on each side for rounding: a
    // 300-pixel box over 480 lines gives scale 0.625, and y = 100 repaints rows 61 to 64.
    const double scale = static_cast<double>(height()) / image.height();
    const int top = static_cast<int>(std::floor(y * scale)) - 1;
    const int bottom = static_cast<int>(std::ceil((y + 1) * scale)) + 1;
    update(0, top, width(), bottom - top);
}

void picture_box::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    if (image.isNull()) {
        painter.fillRect(event->rect(), palette().color(QPalette::Window));
        return;
    }
    // Nearest pixel, as points drawn at the picture's own scale would land.
    painter.drawImage(rect(), image);
}

Form5::Form5(QWidget* parent) : QWidget(parent)
{
    using desktop::twips_rect;
    current = this;
    setWindowTitle(QCoreApplication::translate("capture", "ZOVA-3 Capture Tool"));
    desktop::fix_size(*this, 8505, 6240);

    Picture1 = new picture_box(this);
    Picture1->setGeometry(twips_rect(picture_left, picture_top, picture_design_width, picture_design_height));
    Command1 = desktop::twips_button(this, caption_live(), 360, 4560, 1215, 855);
    Command2 =
        desktop::twips_button(this, QCoreApplication::translate("capture", "キャプチャー"), 2040, 4560, 1215, 855);
    Command3 = desktop::twips_button(this, QCoreApplication::translate("capture", "停止"), 3720, 4560, 1095, 855);
    Command4 = desktop::twips_button(this, QCoreApplication::translate("capture", "BMP保存"), 5280, 4560, 1095, 855);
    Command5 = desktop::twips_button(this, QCoreApplication::translate("capture", "終了"), 6840, 4560, 1095, 855);
    Text1 = new QPlainTextEdit(this);
    Text1->setGeometry(twips_rect(480, 5520, 7455, 615));
    Text1->setFont(desktop::japanese_font(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    Text1->setAccessibleName(QCoreApplication::translate("capture", "メッセージ"));
    // A status text: nothing to type, and no blinking cursor to wake an idle program.
    Text1->setReadOnly(true);
    Text1->setTabChangesFocus(true);  // Tab leaves the box instead of typing into it
    Picture1->setAccessibleName(QCoreApplication::translate("capture", "キャプチャー画像"));

    QObject::connect(Command1, &QPushButton::clicked, this, [this] { freeze_switch(); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] { read_out(); });
    // This only raises the flag. A running read-out receives this click because it pumps events
    // after each line.
    QObject::connect(Command3, &QPushButton::clicked, this, [] { capture::stop_request = 1; });
    QObject::connect(Command4, &QPushButton::clicked, this, [this] { save(); });
    QObject::connect(Command5, &QPushButton::clicked, this, [this] { close(); });

    // The command-file load streams into flash; nothing of ours may land among its frames.
    on_download_running(this, [this](bool running) {
        update_buttons();
        if (!running && check_pending) {
            // Checked from the event loop, once the download's own handler has returned.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    desktop::when_link_free(this, [this] {
                        // Tested again, since a press made in the meantime may already have run
                        // the check.
                        if (check_pending) {
                            fpga_check();
                        }
                    });
                },
                Qt::QueuedConnection);
        }
    });

    // Window load.
    capture::freeze_state = 0;
    // No check is sent during a download. The buttons are set for the pending state, and the
    // flag's listener runs the check later.
    if (download_running()) {
        check_pending = true;
        update_buttons();
    } else {
        fpga_check();
    }
}

void Form5::update_buttons()
{
    // A check refused because another program had the unit leaves the
    // buttons to the user: the next press checks again before it sends.
    const bool may_send = (ready || !checked) && !reading && !download_running();
    Command1->setEnabled(may_send);
    Command2->setEnabled(may_send);
    Command3->setEnabled(ready);
    Command4->setEnabled(ready && attempted && !reading);
    Command5->setEnabled(!reading);
}

void Form5::fpga_check()
{
    if (download_running()) {
        return;  // checked again when it ends
    }
    // The lock is held until this method returns. A refusal text goes to the message box, and the
    // check is left undone.
    const auto held = take_unit([this](const QString& text) { Text1->setPlainText(text); });
    if (!held) {
        update_buttons();
        return;
    }
    // Cleared only once the check is really sent, so a refused check still runs on the next
    // attempt.
    check_pending = false;
    checked = true;
    ready = capture::capture_ready();
    if (ready) {
        Text1->setPlainText(
            QCoreApplication::translate("capture",
                                        "ZOVA-3 Capture 準備完了\r\n"
                                        "キャプチャー操作中は本体やリモコンのボタンを操作しないでください。"));
    } else {
        Text1->setPlainText(QCoreApplication::translate("capture",
                                                        "ZOVA-3 FPGA SELECTをB2にしてください。 \r\n"
                                                        "ZOVA-3と本アプリを再スタートしてください。"));
    }
    update_buttons();
}

void Form5::freeze_switch()
{
    const auto held = take_unit([this](const QString& text) { Text1->setPlainText(text); });
    if (!held) {
        return;
    }
    // A press after a refused or deferred check runs the check now, and sends nothing if the unit
    // is not ready.
    if (!checked) {
        fpga_check();
        if (!ready) {
            return;
        }
    }
    capture::switch_freeze();
    Command1->setText(capture::freeze_state == 1 ? caption_frozen() : caption_live());
}

void Form5::read_out()
{
    const auto held = take_unit([this](const QString& text) { Text1->setPlainText(text); });
    if (!held) {
        return;
    }
    if (!checked) {
        fpga_check();
        if (!ready) {
            return;
        }
    }
    // reading turns off sending, Save and Close for the whole read-out, because events are pumped
    // after every line.
    reading = true;
    update_buttons();
    // The caption shows frozen during the read-out and is restored from freeze_state when it ends.
    Command1->setText(caption_frozen());

    capture::capture_hooks hooks;
    // Runs once the picture's size is accepted, before any line arrives: line_done writes into the
    // image that place_picture creates here.
    hooks.accepted = [this] {
        place_picture();
        Text1->setPlainText(
            QCoreApplication::translate("capture", "画面情報：水平SIZE= %1dot , 垂直SIZE= %2dot , RGB　24bit")
                .arg(capture::picture_width)
                .arg(capture::picture_height));
    };
    hooks.line_done = [this](std::int32_t y) {
        const std::uint8_t* row =
            capture::pixel_store.data() + static_cast<std::size_t>(capture::picture_width) * 3 * y;
        auto* shown = reinterpret_cast<QRgb*>(Picture1->image.scanLine(y));
        for (std::int32_t x = 0; x < capture::picture_width; ++x) {
            shown[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
        }
        Picture1->line_drawn(y);
        // Lets the box repaint the new line and lets Stop or Close presses arrive while the
        // read-out runs.
        devicelink::pump_events();
        // A program that found no answering unit at start-up reads one line.
        return connected != 0;
    };
    switch (capture::read_out(hooks)) {
    case capture::capture_end::complete:
    case capture::capture_end::stopped:
        break;
    case capture::capture_end::rejected:
        Text1->setPlainText(QCoreApplication::translate("capture", "入力映像が無いか、不適切です。"));
        break;
    case capture::capture_end::lost_unit:
        Text1->setPlainText(desktop::lost_unit_text());
        break;
    case capture::capture_end::no_answer:
        Text1->setPlainText(desktop::no_answer_text());
        break;
    }

    // attempted turns Save on even after a failed read-out; save itself checks for a stored
    // picture.
    attempted = true;
    reading = false;
    update_buttons();
    Command1->setText(capture::freeze_state == 1 ? caption_frozen() : caption_live());

    // A close asked for during the read-out happens now; reading is false, so closeEvent accepts
    // it.
    if (close_after_reading) {
        close();
    }
}

// Keeps the aspect at the design height and centres the box on the design
// rectangle; a wide picture may reach past its left edge.
void Form5::place_picture()
{
    // The box keeps the 4500-twip design height and takes the picture's aspect. A 720 × 480
    // picture gives 6750 twips wide and a left of (8000 − 6750) / 2 + 240 = 865 twips. At 15 twips
    // per pixel, the box sits 58 pixels in and is 450 wide.
    const float display_width =
        static_cast<float>(capture::picture_width) * 4500.0F / static_cast<float>(capture::picture_height);
    const float left = (static_cast<float>(picture_design_width) - display_width) / 2.0F + picture_left;
    const auto pixels = [](float twips) { return static_cast<int>(std::lround(twips / 15.0F)); };
    Picture1->setGeometry(pixels(left), desktop::px(picture_top), pixels(display_width),
                          desktop::px(picture_design_height));
    // The image is made at picture size, not box size; paintEvent scales it into the new geometry.
    Picture1->clear_picture(capture::picture_width, capture::picture_height);
}

void Form5::save()
{
    // With no accepted picture there is nothing whose size a header could tell.
    if (capture::pixel_store.empty()) {
        return;
    }
    if (desktop::documents().path().isEmpty()) {
        return;
    }
    desktop::file_request request;
    request.title = QCoreApplication::translate("capture", "ファイルを保存");
    request.start_folder = desktop::start_folder(desktop::file_kind::capture);
    request.initial_name = QStringLiteral("capture.bmp");
    request.filter = QCoreApplication::translate("capture", "24ﾋﾞｯﾄ ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)");
    const QString chosen = desktop::dialogs().save_file(request);
    if (chosen.isEmpty()) {
        return;
    }
    desktop::remember_folder(desktop::file_kind::capture, chosen);
    // Asked about the name that is written, after its extension was changed.
    const QString path = files::decode_path(capture::bmp_file_name(files::encode_path(chosen)));
    if (!desktop::may_replace(path)) {
        return;
    }
    // file_path, which the command-file load also uses, is set only once the save goes ahead.
    file_path = path;
    capture::write_bmp(files::encode_path(file_path), capture::pixel_store, capture::store_width,
                       capture::store_height);
}

void Form5::closeEvent(QCloseEvent* event)
{
    if (reading) {
        // The read-out ends at the end of its line, gives the unit its freeze
        // state back, and closes the window then.
        capture::stop_request = 1;
        close_after_reading = true;
        // Ignoring the event keeps the window open; read_out calls close again once it finishes.
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace adjust
