#include "package/shift_jis_icu.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace package {

std::optional<std::string> icu_shift_jis(std::string_view content)
{
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open("Shift_JIS", &error), ucnv_close);
    if (U_FAILURE(error)) {
        return std::nullopt;
    }
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    // Every byte makes at most one UTF-16 unit. A lead byte at the very end
    // stays in the converter (no flush): it is dropped, not a fault.
    std::vector<UChar> utf16(content.size() + 1);
    UChar* target = utf16.data();
    const char* source = content.data();
    ucnv_toUnicode(converter.get(), &target, utf16.data() + utf16.size(), &source, content.data() + content.size(),
                   nullptr, false, &error);
    if (U_FAILURE(error)) {
        return std::nullopt;
    }
    const auto units = static_cast<std::int32_t>(target - utf16.data());
    std::string text(static_cast<std::size_t>(units) * 3, '\0');
    std::int32_t length = 0;
    u_strToUTF8(text.data(), static_cast<std::int32_t>(text.size()), &length, utf16.data(), units, &error);
    if (U_FAILURE(error)) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace package
