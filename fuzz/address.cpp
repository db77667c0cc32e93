// The address parser and the field splitter of packages, on any text: the
// input as UTF-8, and as raw UTF-16 so that every code unit can occur.
#include <QString>

#include <cstdlib>

#include "package/package.h"

namespace {

void check(const QString& text)
{
    const std::int64_t value = package::parse_address(text);
    // Absurd numbers are held far beyond any flash address, never wrapped.
    constexpr std::int64_t clamp = std::int64_t{1} << 40;
    if (value < -clamp || value > clamp) {
        std::abort();
    }
    if (const std::optional<QStringList> fields = package::package_fields(text)) {
        for (const QString& f : *fields) {
            (void)package::parse_address(f);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    check(QString(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2)));
    return 0;
}
