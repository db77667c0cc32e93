// zova3 trace: a recorded session read back, one line per exchange, named and
// decoded by the same table as zova3-sim --trace.
#include <QCoreApplication>

#include "cli/arguments.h"
#include "cli/common.h"
#include "devicelink/trace/qt/trace_text.h"
#include "devicelink/trace/trace_file.h"

namespace cli {

namespace {

// Translates in the zova3 context, the same context the usage text below is marked for.
QString tr(const char* text)
{
    return QCoreApplication::translate("zova3", text);
}

std::optional<QString> parse_trace(const words& w, request& r)
{
    return one_file(w.positional, r);
}

int run_trace(const request& r, const console& c)
{
    // A file that cannot be read stops the command with the library's translated description of
    // the problem.
    const devicelink::trace::read_result read = devicelink::trace::read(r.file.toStdString());
    if (!read.ok) {
        fail(c, QString::fromStdString(devicelink::trace::translated_problem(read.problem)));
        return exit_failed;
    }
    const devicelink::trace::file& f = *read.ok;
    // The heading gives the recording program, its version and its start as stored in the file.
    say(c, tr("%1 %2, started %3")
               .arg(QString::fromStdString(f.head.program), QString::fromStdString(f.head.program_version),
                    QString::fromStdString(f.head.start)));
    if (f.head.unit) {
        const devicelink::trace::identity& u = *f.head.unit;
        // Vendor, product and version are written as four lower-case hex digits with leading
        // zeros, so 0x1a prints as 001a.
        say(c, tr("unit %1  %2:%3 version %4  in %5 out %6")
                   .arg(QString::fromStdString(u.path))
                   .arg(u.vendor, 4, 16, QChar('0'))
                   .arg(u.product, 4, 16, QChar('0'))
                   .arg(u.version, 4, 16, QChar('0'))
                   .arg(u.input_length)
                   .arg(u.output_length));
    } else {
        say(c, tr("no unit found"));
    }
    const std::vector<devicelink::trace::exchange> all = devicelink::trace::exchanges(f);
    // next walks all in step with the events and only moves forward, so exchanges are matched in
    // the order exchanges returns them.
    std::size_t next = 0;
    for (std::size_t i = 0; i < f.events.size(); ++i) {
        const devicelink::trace::event& e = f.events[i];
        // An event that opens an exchange prints the whole exchange; any other event prints only
        // when it is a loss or a find.
        if (next < all.size() && all[next].out == i) {
            say(c, QString::fromStdString(devicelink::trace::exchange_line(f, all[next])));
            ++next;
        } else if (e.kind == devicelink::trace::event_kind::lost) {
            // Times are t divided by 1000, with three decimals right-aligned in ten columns: 1234
            // prints as 1.234 after five blanks.
            say(c, tr("%1  unit lost").arg(static_cast<double>(e.t) / 1000.0, 10, 'f', 3));
        } else if (e.kind == devicelink::trace::event_kind::found) {
            say(c, tr("%1  found %2")
                       .arg(static_cast<double>(e.t) / 1000.0, 10, 'f', 3)
                       .arg(QString::fromStdString(e.unit.path)));
        }
    }
    // Counts exchanges, not events, so losses and finds are left out of the total.
    say(c, tr("%1 exchanges").arg(all.size()));
    return exit_ok;
}

constexpr usage_line usage[] = {{"trace FILE", QT_TRANSLATE_NOOP("zova3",
                                                                 "a recorded session (--record, ZOVA3_RECORD), one\n"
                                                                 "line per exchange with command names and fields")}};

}  // namespace

// Reading a trace touches no unit, and must not overwrite the trace it reads.
command_row trace_command()
{
    return {.name = "trace", .usage = usage, .records = false, .parse = parse_trace, .run = run_trace};
}

}  // namespace cli
