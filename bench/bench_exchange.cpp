// The time of one exchange (an output report, then its input report) with a
// unit, for the link's floor beside the whole operations: presence queries,
// one after another, as fast as the unit answers.
//
//   bench_exchange [count] [PATH]
//
// PATH names the unit (a hidraw node or a virtual unit's socket, as
// --device does); without one the unit is a virtual unit in this process, with
// no kernel and no socket between. tests/kernel runs it against a unit behind
// a USB gadget (bench/kernel-exchange.sh).
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/presence_queries.h"
#include "devicelink/link.h"
#include "devicelink/qt/event_loop.h"
#include "devicelink/transport/linux_platform.h"
#include "sim/inproc_platform.h"
#include "sim/unit.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    devicelink::use_event_loop();
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::string path = argc > 2 ? argv[2] : "";

    sim::unit u;
    sim::inproc_platform in_process;
    std::unique_ptr<devicelink::system_link> system;
    if (path.empty()) {
        in_process.add(u);
        devicelink::set_platform(&in_process);
    } else {
        devicelink::link_choice choice;
        choice.device = path;
        system = std::make_unique<devicelink::system_link>(choice);
    }
    if (!devicelink::find_device()) {
        std::fprintf(stderr, "bench_exchange: no unit at %s\n", path.empty() ? "(in process)" : path.c_str());
        return 1;
    }
    const bench::exchange_figure figure = bench::time_presence_queries(count);
    std::printf("%-28s %10.1f us per exchange (%d exchanges, %d answered)\n",
                path.empty() ? "in-process unit" : devicelink::device_path.c_str(), figure.us_per_exchange, count,
                figure.answered);
    return figure.answered == count ? 0 : 1;
}
