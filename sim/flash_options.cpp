#include "sim/flash_options.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdio>

#include "files/qt/input_file.h"
#include "sim/flash.h"
#include "sim/options.h"
#include "sim/unit.h"

namespace sim {

bool load_flash(unit& u, const std::string& path, QString& error)
{
    // A FIFO or a device would hold the start up, or never end.
    const QString name = QString::fromStdString(path);
    QFile file;
    const files::file_fault failure = files::open_regular_file(file, name, flash_size);
    if (failure == files::file_fault::too_large) {
        error = QString("the flash file %1 is larger than 16 MiB").arg(name);
        return false;
    }
    if (failure != files::file_fault::none) {
        error = QString("cannot read the flash file %1: %2").arg(name, files::describe(failure));
        return false;
    }
    const QByteArray content = file.read(flash_size);
    u.flash.memory.assign(flash_size, 0xFF);
    std::copy(content.begin(), content.end(), u.flash.memory.begin());
    return true;
}

bool save_flash(const unit& u, const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const auto& m = u.flash.memory;
    // Trailing erased bytes are left out: loading fills them in again.
    const auto last = std::find_if(m.rbegin(), m.rend(), [](std::uint8_t b) { return b != 0xFF; });
    const auto length = static_cast<qint64>(m.rend() - last);
    return file.write(reinterpret_cast<const char*>(m.data()), length) == length;
}

void add_flash_options(QCommandLineParser& parser)
{
    parser.addOptions({
        {"flash", "Load the flash from this file at start (when it exists) and save it there at the end.", "file"},
        {"flash-polls", "Status polls answered \"not ready\" before the checksum (default 0).", "n"},
        {"flash-never-ready", "Never report a checksum as ready."},
        {"flash-corrupt-at", "Program the byte at this flash address wrongly.", "address"},
        {"flash-sector-erase-ms", "Time a 4 KiB sector erase takes (default 45 with --link-pace, else 0).", "ms"},
        {"flash-block-erase-ms", "Time a 32 KiB block erase takes (default 120 with --link-pace, else 0).", "ms"},
        {"flash-sum-us-per-kib", "Time the checksum takes per KiB summed (default 100 with --link-pace, else 0).",
         "us"},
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
    // Typical figures of a serial NOR flash of this size (a 25-series chip's
    // data sheet: 4 KiB sector erase 45 ms, 32 KiB block erase 120 ms, both
    // typical, several times that at worst), and a read at about 10 MB/s for
    // the sum: the unit's controller reads the region back over SPI and adds.
    // Only a paced unit takes them by default, so the quick tests stay quick.
    const bool paced = parser.isSet("link-pace");
    std::uint32_t sector_ms = paced ? 45 : 0;
    std::uint32_t block_ms = paced ? 120 : 0;
    std::uint32_t sum_us = paced ? 100 : 0;
    // Each below the read's one-second time-out, as a unit that answers at all does.
    if (!option_number(parser, "flash-sector-erase-ms", 999, sector_ms, error) ||
        !option_number(parser, "flash-block-erase-ms", 999, block_ms, error) ||
        !option_number(parser, "flash-sum-us-per-kib", 100000, sum_us, error)) {
        return false;
    }
    s.sector_erase_time = std::chrono::milliseconds(sector_ms);
    s.block_erase_time = std::chrono::milliseconds(block_ms);
    s.sum_time_per_kib = std::chrono::microseconds(sum_us);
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
