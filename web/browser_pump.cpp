#include "web/browser_pump.h"

#include <emscripten.h>

namespace web {

namespace {

// clang-format off
// A wait that a tab in the background does not stretch: the browser runs a
// hidden tab's timers once a second, but delivers a message at once. Each
// turn hands the page back to the browser (input reports, clicks), until ms
// have passed by the page's own clock.
EM_ASYNC_JS(void, wait_unthrottled, (int ms), {
    if (!Module.next_turn) {
        const channel = new MessageChannel();
        const waiting = [];
        channel.port1.onmessage = () => waiting.shift()();
        Module.next_turn = (resolve) => {
            waiting.push(resolve);
            channel.port2.postMessage(0);
        };
    }
    const end = performance.now() + ms;
    // In front, a timer wakes the page in time and leaves the processor to
    // the browser meanwhile; the message turns take only the last moment.
    if (ms > 2 && document.visibilityState === 'visible') {
        await new Promise((resolve) => setTimeout(resolve, ms - 2));
    }
    do {
        await new Promise(Module.next_turn);
    } while (performance.now() < end);
});
// clang-format on

}  // namespace

void browser_pump::wait_ticks(int n)
{
    devicelink::tick_count = 0;
    while (devicelink::tick_count < n) {
        wait_unthrottled(devicelink::tick_interval_ms());
        devicelink::tick();
    }
}

void browser_pump::pump_events()
{
    wait_unthrottled(0);
}

}  // namespace web
