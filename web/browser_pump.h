// The tick clock's waits in the browser page: the page's one thread must not
// block, so a wait hands it back to the browser tick by tick (Asyncify), and
// whatever the page has to do runs meanwhile. The waits take no timer, which a
// tab in the background would run once a second.
#pragma once

#include "devicelink/tick_clock.h"

namespace web {

class browser_pump final : public devicelink::event_pump {
public:
    void wait_ticks(int n) override;
    void pump_events() override;
};

}  // namespace web
