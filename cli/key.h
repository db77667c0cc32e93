// The remote's keys as zova3 takes them on its command line.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace cli {

// A remote key by name (in any case) or code; nothing when it is neither.
std::optional<std::uint8_t> parse_key(const QString& text);

}  // namespace cli
