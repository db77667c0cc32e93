// The link's cost of one exchange compiled to WebAssembly, the path the page
// runs for every frame: presence queries to a virtual unit in the same
// module, as bench_exchange measures them natively. Run by node
// (bench/web-exchange.sh).
#include <cstdio>
#include <cstdlib>

#include "bench/presence_queries.h"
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
    // The engine compiles hot code again, optimised, after a while: the page
    // runs for minutes, so its frames cost what they cost after that.
    bench::time_presence_queries(100000);
    const bench::exchange_figure figure = bench::time_presence_queries(count);
    std::printf("%.2f us per exchange (%d exchanges, %d answered)\n", figure.us_per_exchange, count, figure.answered);
    return figure.answered == count ? 0 : 1;
}
