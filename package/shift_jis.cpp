/*
 * Keeps one decoder pointer for the whole program, ICU's where ICU is built in and otherwise none,
 * and passes bytes through it; with none, every conversion gives nothing.
 */
#include "package/shift_jis.h"

#ifdef ZOVA_PACKAGE_ICU
#include "package/shift_jis_icu.h"
#endif

namespace package {

namespace {

#ifdef ZOVA_PACKAGE_ICU
shift_jis_decoder decoder_in_use = icu_shift_jis;
#else
shift_jis_decoder decoder_in_use = nullptr;
#endif

}  // namespace

void set_shift_jis_decoder(shift_jis_decoder decoder)
{
    decoder_in_use = decoder;
}

std::optional<std::string> from_shift_jis(std::string_view bytes)
{
    if (decoder_in_use == nullptr) {
        return std::nullopt;
    }
    return decoder_in_use(bytes);
}

}  // namespace package
