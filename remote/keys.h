// The key codes of the unit's hand-held remote, with a readable ASCII name for
// each face, for programs without the picture panel (zova3 key NAME), and the
// sending of one key. Free of any window code so that a console program can
// use it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "devicelink/texts.h"

namespace remote {

struct remote_key {
    std::string_view name;  // lower-case ASCII, what a script types
    std::uint8_t code;
    // What the key shows on the remote, as the remote window names it in
    // English: a source text in context "remote keys", whose Japanese
    // translation is the window's own face (with the label it stands by where
    // a face appears twice). The arrows are symbols in every language.
    std::string_view face;
};

// Every key that sends a code, in the order the panel lays them out, top to
// bottom. The power key sends nothing (it ends the panel's program), so it has
// no entry here.
inline constexpr std::array<remote_key, 35> remote_keys{{
    {"status", 0x01, QT_TRANSLATE_NOOP("remote keys", "Status")},
    {"pc_av", 0x17, QT_TRANSLATE_NOOP("remote keys", "PC/AV")},
    {"video1", 0x1B, QT_TRANSLATE_NOOP("remote keys", "Video 1")},
    {"video2", 0x02, QT_TRANSLATE_NOOP("remote keys", "Video 2")},
    {"svideo1", 0x1E, QT_TRANSLATE_NOOP("remote keys", "S-Video 1")},
    {"svideo2", 0x16, QT_TRANSLATE_NOOP("remote keys", "S-Video 2")},
    {"d1", 0x1C, QT_TRANSLATE_NOOP("remote keys", "D-In 1")},
    {"d2", 0x1D, QT_TRANSLATE_NOOP("remote keys", "D-In 2")},
    {"d3", 0x4F, QT_TRANSLATE_NOOP("remote keys", "D-In 3")},
    {"game", 0x50, QT_TRANSLATE_NOOP("remote keys", "Game")},
    {"up_left", 0x51, "↖"},
    {"up_right", 0x52, "↗"},
    {"down_left", 0x53, "↙"},
    {"down_right", 0x54, "↘"},
    {"up", 0x0C, "▲"},
    {"left", 0x08, "◀"},
    {"pcinp", 0x03, QT_TRANSLATE_NOOP("remote keys", "PCinP")},
    {"right", 0x04, "▶"},
    {"down", 0x10, "▼"},
    {"size_small", 0x40, QT_TRANSLATE_NOOP("remote keys", "Size Small")},
    {"size_large", 0x49, QT_TRANSLATE_NOOP("remote keys", "Size Large")},
    {"guide", 0x4B, QT_TRANSLATE_NOOP("remote keys", "Guide")},
    {"still", 0x4C, QT_TRANSLATE_NOOP("remote keys", "Freeze")},
    {"pc_match", 0x4D, QT_TRANSLATE_NOOP("remote keys", "PC Match")},
    {"aspect", 0x4E, QT_TRANSLATE_NOOP("remote keys", "Aspect")},
    {"menu", 0x05, QT_TRANSLATE_NOOP("remote keys", "Menu")},
    {"menu_up", 0x06, "▲/◀"},
    {"menu_down", 0x07, "▼/▶"},
    {"ok", 0x18, QT_TRANSLATE_NOOP("remote keys", "OK")},
    {"loud", 0x42, QT_TRANSLATE_NOOP("remote keys", "Loud")},
    {"mute", 0x43, QT_TRANSLATE_NOOP("remote keys", "Mute")},
    {"volume_up", 0x44, QT_TRANSLATE_NOOP("remote keys", "Volume Up")},
    {"volume_down", 0x47, QT_TRANSLATE_NOOP("remote keys", "Volume Down")},
    {"mixer_av", 0x45, QT_TRANSLATE_NOOP("remote keys", "Mixer AV")},
    {"mixer_pc", 0x48, QT_TRANSLATE_NOOP("remote keys", "Mixer PC")},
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

namespace detail {

// A word as it is compared with names and faces: ASCII letters in lower case
// and digits; spaces, '-', '_' and '/' between them left out. Any other
// character (the arrows' symbols) leaves nothing to compare.
constexpr bool comparable(std::string_view text, std::array<char, 24>& out, std::size_t& length)
{
    length = 0;
    for (const char c : text) {
        if (c == ' ' || c == '-' || c == '_' || c == '/') {
            continue;
        }
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        if ((!lower && !upper && !digit) || length == out.size()) {
            return false;
        }
        out[length++] = upper ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return length > 0;
}

constexpr bool same_word(std::string_view a, std::string_view b)
{
    std::array<char, 24> x{};
    std::array<char, 24> y{};
    std::size_t nx = 0;
    std::size_t ny = 0;
    return comparable(a, x, nx) && comparable(b, y, ny) &&
           std::string_view(x.data(), nx) == std::string_view(y.data(), ny);
}

}  // namespace detail

// The key a person names: by its name or by the English words on its face
// ("Freeze" is still, "size small" and "Volume-Up" the keys they show), in any
// case. A word that could mean two keys means none.
constexpr std::optional<remote_key> remote_key_by_word(std::string_view word)
{
    std::optional<remote_key> found;
    for (const remote_key& k : remote_keys) {
        if (detail::same_word(word, k.name) || detail::same_word(word, k.face)) {
            if (found && found->code != k.code) {
                return std::nullopt;
            }
            found = k;
        }
    }
    return found;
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
