// The trace reader on any text, and what replay and zova3 trace build from
// what it accepts.
#include <cstdlib>
#include <string_view>

#include "devicelink/trace/trace_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const devicelink::trace::read_result r = devicelink::trace::parse({reinterpret_cast<const char*>(data), size});
    if (!r.ok) {
        if (r.error.empty()) {
            std::abort();  // a refusal always says why
        }
        return 0;
    }
    const devicelink::trace::file& f = *r.ok;
    if (f.head.major > devicelink::trace::format_major) {
        std::abort();
    }
    for (const devicelink::trace::exchange& x : devicelink::trace::exchanges(f)) {
        if (f.events[x.out].kind != devicelink::trace::event_kind::out) {
            std::abort();
        }
        (void)devicelink::trace::exchange_line(f, x);
    }
    return 0;
}
