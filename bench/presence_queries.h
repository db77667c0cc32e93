// Presence queries to the link's unit, one after another, as fast as it
// answers: the floor under every operation, natively and in WebAssembly.
#pragma once

#include <chrono>

#include "devicelink/commands.h"
#include "devicelink/link.h"

namespace bench {

struct exchange_figure {
    double us_per_exchange = 0;
    int answered = 0;
};

inline exchange_figure time_presence_queries(int count)
{
    const devicelink::frame query{devicelink::code_presence_query, 0, 0, 0, 0, 0, 0, 0};
    exchange_figure figure;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        devicelink::write_report(query);
        devicelink::read_report();
        figure.answered += devicelink::reply_byte(1) == 'Z' ? 1 : 0;
    }
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    figure.us_per_exchange = took.count() / count;
    return figure;
}

}  // namespace bench
