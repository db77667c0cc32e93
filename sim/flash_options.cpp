#include "sim/flash_options.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QString>

#include <cstdio>

#include "sim/flash.h"
#include "sim/options.h"
#include "sim/unit.h"

namespace sim {

void add_flash_options(QCommandLineParser& parser)
{
    parser.addOptions({
        {"flash", "Load the flash from this file at start (when it exists) and save it there at the end.", "file"},
        {"flash-polls", "Status polls answered \"not ready\" before the checksum (default 0).", "n"},
        {"flash-never-ready", "Never report a checksum as ready."},
        {"flash-corrupt-at", "Program the byte at this flash address wrongly.", "address"},
    });
}

bool apply_flash_options(const QCommandLineParser& parser, unit& u, QString& error)
{
    flash_state& s = u.flash;
    if (!option_number(parser, "flash-polls", 0xFFFFFFFF, s.polls_before_ready, error)) {
        return false;
    }
    if (parser.isSet("flash-corrupt-at")) {
        std::uint32_t a = 0;
        if (!option_number(parser, "flash-corrupt-at", flash_size - 1, a, error)) {
            return false;
        }
        s.corrupt_address = a;
    }
    s.never_ready = parser.isSet("flash-never-ready");
    if (parser.isSet("flash")) {
        s.file = parser.value("flash").toStdString();
        if (QFileInfo::exists(QString::fromStdString(s.file)) && !load_flash(u, s.file, error)) {
            return false;
        }
    }
    return true;
}

void finish_flash(unit& u)
{
    if (!u.flash.file.empty() && !save_flash(u, u.flash.file)) {
        std::fprintf(stderr, "zova3-sim: cannot save the flash to %s\n", u.flash.file.c_str());
    }
}

}  // namespace sim
