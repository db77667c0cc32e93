// The key codes of the unit's hand-held remote, with a readable ASCII name for
// each face, for programs without the picture panel (zova3 key NAME), and the
// sending of one key. Free of any window code so that a console program can
// use it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace remote {

struct remote_key {
    std::string_view name;  // lower-case ASCII, what a script types
    std::uint8_t code;
    std::string_view face;  // what the key shows on the remote (UTF-8)
};

// Every key that sends a code, in the order the panel lays them out, top to
// bottom. The power key sends nothing (it ends the panel's program), so it has
// no entry here.
inline constexpr std::array<remote_key, 35> remote_keys{{
    {"status", 0x01, "ステータス"},
    {"pc_av", 0x17, "PC/AV"},
    {"video1", 0x1B, "ビデオ1"},
    {"video2", 0x02, "ビデオ2"},
    {"svideo1", 0x1E, "S入力1"},
    {"svideo2", 0x16, "S入力2"},
    {"d1", 0x1C, "D入力1"},
    {"d2", 0x1D, "D入力2"},
    {"d3", 0x4F, "D入力3"},
    {"game", 0x50, "ゲーム"},
    {"up_left", 0x51, "↖"},
    {"up_right", 0x52, "↗"},
    {"down_left", 0x53, "↙"},
    {"down_right", 0x54, "↘"},
    {"up", 0x0C, "▲"},
    {"left", 0x08, "◀"},
    {"pcinp", 0x03, "PCinP"},
    {"right", 0x04, "▶"},
    {"down", 0x10, "▼"},
    {"size_small", 0x40, "小 (サイズ)"},
    {"size_large", 0x49, "大 (サイズ)"},
    {"guide", 0x4B, "ガイド"},
    {"still", 0x4C, "静止"},
    {"pc_match", 0x4D, "PCマッチ"},
    {"aspect", 0x4E, "アスペクト"},
    {"menu", 0x05, "メニュー"},
    {"menu_up", 0x06, "▲/◀"},
    {"menu_down", 0x07, "▼/▶"},
    {"ok", 0x18, "OK"},
    {"loud", 0x42, "ラウド"},
    {"mute", 0x43, "消音"},
    {"volume_up", 0x44, "大 (音量)"},
    {"volume_down", 0x47, "小 (音量)"},
    {"mixer_av", 0x45, "AV (ミキサ)"},
    {"mixer_pc", 0x48, "PC (ミキサ)"},
}};

constexpr std::optional<remote_key> remote_key_named(std::string_view name)
{
    for (const remote_key& k : remote_keys) {
        if (k.name == name) {
            return k;
        }
    }
    return std::nullopt;
}

constexpr std::optional<remote_key> remote_key_with_code(unsigned code)
{
    for (const remote_key& k : remote_keys) {
        if (k.code == code) {
            return k;
        }
    }
    return std::nullopt;
}

// The code of the key of that name, for tables built when the program is
// compiled: a name that is not a key's fails the build.
consteval std::uint8_t key_code(std::string_view name)
{
    return remote_key_named(name).value().code;
}

// One key's code to the unit, as a press on the remote sends it.
void send_key(std::uint8_t code);

}  // namespace remote
