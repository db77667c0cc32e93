// The link's cost of one exchange compiled to WebAssembly, the path the page
// runs for every frame: presence queries to a virtual unit in the same
// module, as bench_exchange measures them natively. Run by node
// (bench/web-exchange.sh).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "sim/inproc_platform.h"
#include "sim/unit.h"

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    sim::unit u;
    sim::inproc_platform in_process;
    in_process.add(u);
    devicelink::set_platform(&in_process);
    if (!devicelink::find_device()) {
        std::fprintf(stderr, "wasm_exchange: the unit was not found\n");
        return 1;
    }
    const devicelink::frame query{devicelink::code_presence_query, 0, 0, 0, 0, 0, 0, 0};
    // The engine compiles hot code again, optimised, after a while: the page
    // runs for minutes, so its frames cost what they cost after that.
    for (int i = 0; i < 100000; ++i) {
        devicelink::write_report(query);
        devicelink::read_report();
    }
    int answered = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        devicelink::write_report(query);
        devicelink::read_report();
        answered += devicelink::reply_byte(1) == 'Z' ? 1 : 0;
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%.2f us per exchange (%d exchanges, %d answered)\n", 1000.0 * took.count() / count, count, answered);
    return answered == count ? 0 : 1;
}
