#include "web/browser_pump.h"

#include <emscripten.h>

namespace web {

void browser_pump::wait_ticks(int n)
{
    devicelink::tick_count = 0;
    while (devicelink::tick_count < n) {
        emscripten_sleep(static_cast<unsigned>(devicelink::tick_interval_ms()));
        devicelink::tick();
    }
}

void browser_pump::pump_events()
{
    emscripten_sleep(0);
}

}  // namespace web
