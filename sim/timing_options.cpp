/*
 * Adds the --timing-base option and, when it is given, moves the unit's timing area to that
 * address.
 */
#include "sim/timing_options.h"

#include <QCommandLineParser>
#include <QString>

#include "sim/options.h"
#include "sim/timing.h"
#include "sim/unit.h"

namespace sim {

void add_timing_options(QCommandLineParser& parser)
{
    parser.addOption({"timing-base",
                      QString("Address of the timing area, reported when timing mode is entered (default 0x%1).")
                          .arg(default_timing_base, 4, 16, QChar('0')),
                      "address"});
}

bool apply_timing_options(const QCommandLineParser& parser, unit& u, QString& error)
{
    if (!parser.isSet("timing-base")) {
        return true;
    }
    std::uint32_t base = 0;
    if (!option_number(parser, "timing-base", 0xFFFF, base, error)) {
        return false;
    }
    // Placing the area also resets its contents to the defaults at the new base, so this runs
    // once, before any command is served.
    place_timing_area(u.timing, static_cast<std::uint16_t>(base));
    return true;
}

}  // namespace sim
