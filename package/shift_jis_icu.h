// Shift-JIS through ICU's converter: the programs' decoder of package texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace package {

// 0x5C a backslash, the NEC and IBM extensions: the converter Qt uses too.
std::optional<std::string> icu_shift_jis(std::string_view bytes);

}  // namespace package
