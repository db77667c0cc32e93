// The address parser and the field splitter of packages, on any text: the
// input's bytes as they come, so that every byte can occur.
#include <cstdlib>
#include <string_view>

#include "package/package.h"

namespace {

void check(std::string_view text)
{
    const std::int64_t value = package::parse_address(text);
    // Absurd numbers are held far beyond any flash address, never wrapped.
    constexpr std::int64_t clamp = std::int64_t{1} << 40;
    if (value < -clamp || value > clamp) {
        std::abort();
    }
    if (const std::optional<std::vector<std::string>> fields = package::package_fields(text)) {
        for (const std::string& f : *fields) {
            (void)package::parse_address(f);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
