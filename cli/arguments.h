// zova3's command line: what was asked for, checked before anything is sent,
// so that a typing mistake never leaves the unit half-way through a command.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace cli {

enum class command {
    help,
    version,
    list,
    check,
    update,
    load,
    timing_show,
    timing_save,
    timing_load,
    timing_set,
    key,
    capture,
    freeze,
};

inline constexpr std::uint32_t default_load_address = 0xE8000;
inline constexpr std::uint32_t highest_flash_address = 0xFFFFFF;  // addresses travel in 24 bits

struct timing_setting {
    QString name;
    std::uint32_t value = 0;
};

struct request {
    command what = command::help;
    bool json = false;
    bool mcu_write = false;
    bool freeze_only = false;
    bool freeze_on = false;
    QString file;  // package, command file, timing file or picture
    std::uint32_t address = default_load_address;
    std::vector<std::uint8_t> keys;
    std::vector<timing_setting> settings;
};

struct parse_result {
    std::optional<request> ok;
    QString error;  // one line, without the program name, when ok is empty
};

// arguments: the command line without the program name.
parse_result parse(const QStringList& arguments);

// A decimal or 0x-prefixed hexadecimal number of at most max.
std::optional<std::uint32_t> parse_number(const QString& text, std::uint32_t max);

// A remote key by name or code; nothing when it is neither.
std::optional<std::uint8_t> parse_key(const QString& text);

QString help_text();
QString version_text();

}  // namespace cli
