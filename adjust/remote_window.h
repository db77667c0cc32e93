// vsadjust's remote-control panel: a picture of the unit's hand-held remote
// whose keys send the same codes to the unit.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <array>
#include <cstdint>

#include "remote/keys.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace adjust {

enum class remote_face {
    text,      // the face text, written on the key
    triangle,  // a filled triangle pointing as the face shows (▲ ▼ ◀ ▶)
    diagonal,  // an arrow to a corner (↖ ↗ ↙ ↘)
    power,     // the power symbol, in green
};

enum class remote_group { window, input, cursor, headphone };

struct remote_button {
    int number;        // CommandN
    const char* face;  // a text face is translated in context "remote", or "remote headphones" for the headphone keys
    remote_face kind;
    int code;  // the key code; -1: the power key, which ends the program
    remote_group group;
    int left, top, width, height;  // twips, relative to the group or the window
};

inline constexpr int power_key = -1;

inline constexpr std::array<remote_button, 36> remote_buttons{{
    {18, "", remote_face::power, power_key, remote_group::window, 120, 120, 735, 615},
    {17, QT_TRANSLATE_NOOP("remote", "ステータス"), remote_face::text, remote::key_code("status"), remote_group::window,
     1440, 240, 615, 495},
    {19, QT_TRANSLATE_NOOP("remote", "PC/AV"), remote_face::text, remote::key_code("pc_av"), remote_group::window, 2520,
     240, 615, 495},
    {33, QT_TRANSLATE_NOOP("remote", "ビデオ1"), remote_face::text, remote::key_code("video1"), remote_group::input,
     120, 240, 615, 255},
    {34, QT_TRANSLATE_NOOP("remote", "ビデオ2"), remote_face::text, remote::key_code("video2"), remote_group::input,
     960, 240, 615, 255},
    {35, QT_TRANSLATE_NOOP("remote", "S入力1"), remote_face::text, remote::key_code("svideo1"), remote_group::input,
     1800, 240, 615, 255},
    {36, QT_TRANSLATE_NOOP("remote", "S入力2"), remote_face::text, remote::key_code("svideo2"), remote_group::input,
     2640, 240, 615, 255},
    {29, QT_TRANSLATE_NOOP("remote", "D入力1"), remote_face::text, remote::key_code("d1"), remote_group::input, 120,
     600, 615, 255},
    {30, QT_TRANSLATE_NOOP("remote", "D入力2"), remote_face::text, remote::key_code("d2"), remote_group::input, 960,
     600, 615, 255},
    {31, QT_TRANSLATE_NOOP("remote", "D入力3"), remote_face::text, remote::key_code("d3"), remote_group::input, 1800,
     600, 615, 255},
    {32, QT_TRANSLATE_NOOP("remote", "ゲーム"), remote_face::text, remote::key_code("game"), remote_group::input, 2640,
     600, 615, 255},
    {20, "↖", remote_face::diagonal, remote::key_code("up_left"), remote_group::cursor, 180, 240, 375, 375},
    {27, "↗", remote_face::diagonal, remote::key_code("up_right"), remote_group::cursor, 2820, 240, 375, 375},
    {26, "↙", remote_face::diagonal, remote::key_code("down_left"), remote_group::cursor, 180, 1560, 375, 375},
    {28, "↘", remote_face::diagonal, remote::key_code("down_right"), remote_group::cursor, 2820, 1560, 375, 375},
    {21, "▲", remote_face::triangle, remote::key_code("up"), remote_group::cursor, 1380, 240, 615, 495},
    {24, "◀", remote_face::triangle, remote::key_code("left"), remote_group::cursor, 540, 840, 615, 495},
    {22, QT_TRANSLATE_NOOP("remote", "PCinP"), remote_face::text, remote::key_code("pcinp"), remote_group::cursor, 1380,
     840, 615, 495},
    {25, "▶", remote_face::triangle, remote::key_code("right"), remote_group::cursor, 2220, 840, 615, 495},
    {23, "▼", remote_face::triangle, remote::key_code("down"), remote_group::cursor, 1380, 1440, 615, 495},
    {15, QT_TRANSLATE_NOOP("remote", "小"), remote_face::text, remote::key_code("size_small"), remote_group::window,
     960, 4320, 615, 255},
    {14, QT_TRANSLATE_NOOP("remote", "大"), remote_face::text, remote::key_code("size_large"), remote_group::window,
     1800, 4320, 615, 255},
    {5, QT_TRANSLATE_NOOP("remote", "ガイド"), remote_face::text, remote::key_code("guide"), remote_group::window, 120,
     4920, 615, 255},
    {6, QT_TRANSLATE_NOOP("remote", "静止"), remote_face::text, remote::key_code("still"), remote_group::window, 960,
     4920, 615, 255},
    {7, QT_TRANSLATE_NOOP("remote", "PCマッチ"), remote_face::text, remote::key_code("pc_match"), remote_group::window,
     1800, 4920, 615, 255},
    {8, QT_TRANSLATE_NOOP("remote", "アスペクト"), remote_face::text, remote::key_code("aspect"), remote_group::window,
     2640, 4920, 615, 255},
    {1, QT_TRANSLATE_NOOP("remote", "メニュー"), remote_face::text, remote::key_code("menu"), remote_group::window, 120,
     5520, 615, 495},
    {2, "▲/◀", remote_face::text, remote::key_code("menu_up"), remote_group::window, 960, 5520, 615, 495},
    {3, "▼/▶", remote_face::text, remote::key_code("menu_down"), remote_group::window, 1800, 5520, 615, 495},
    {4, "OK", remote_face::text, remote::key_code("ok"), remote_group::window, 2640, 5520, 615, 495},
    {9, QT_TRANSLATE_NOOP("remote headphones", "ラウド"), remote_face::text, remote::key_code("loud"),
     remote_group::headphone, 120, 240, 615, 255},
    {10, QT_TRANSLATE_NOOP("remote headphones", "消音"), remote_face::text, remote::key_code("mute"),
     remote_group::headphone, 840, 240, 615, 255},
    {11, QT_TRANSLATE_NOOP("remote headphones", "大"), remote_face::text, remote::key_code("volume_up"),
     remote_group::headphone, 1560, 240, 615, 255},
    {13, QT_TRANSLATE_NOOP("remote headphones", "小"), remote_face::text, remote::key_code("volume_down"),
     remote_group::headphone, 1560, 800, 615, 255},
    {12, QT_TRANSLATE_NOOP("remote", "AV"), remote_face::text, remote::key_code("mixer_av"), remote_group::window, 2640,
     7780, 615, 255},
    {16, QT_TRANSLATE_NOOP("remote", "PC"), remote_face::text, remote::key_code("mixer_pc"), remote_group::window, 2640,
     8350, 615, 255},
}};

// The colours of the remote's body and of its cursor pad.
inline constexpr std::uint32_t body_rgb = 0x826151;    // 130, 97, 81
inline constexpr std::uint32_t cursor_rgb = 0xACAB97;  // 172, 171, 151

class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(QWidget* parent = nullptr);

    QGroupBox* Frame1;  // "入力切替"
    QGroupBox* Frame2;  // the cursor pad, no caption; accessible name "カーソル"
    QGroupBox* Frame3;  // the headphone keys, no caption; accessible name "ヘッドホン"
    QLabel* Label1;     // "サイズ"
    QLabel* Label2;     // "ヘッドホン"
    QLabel* Label3;     // "音量"
    QLabel* Label4;     // "ミキサ"

    // The key buttons, in the order of remote_buttons; each is named CommandN.
    std::array<QPushButton*, remote_buttons.size()> buttons{};

private:
    void enable_sending(bool enabled);
};

// The text written on a key, in the user's language.
QString face_text(const remote_button& button);

// A click on a key: its code to the unit, the power key ends the program.
void remote_key_clicked(const remote_button& button);

// The open remote panel, or nullptr.
Form2* form2();

}  // namespace adjust
