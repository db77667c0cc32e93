// zova3 load: vsadjust's command-file load, a file into flash at 0xE8000 or a
// given address, verified by the unit's check sum.
#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>

#include "cli/common.h"
#include "cli/flash_lines.h"
#include "cli/interrupts.h"
#include "files/input_file.h"

namespace cli {

int run_load(const request& r, const console& c)
{
    // A file that cannot be opened is refused before the unit is asked anything.
    {
        QFile file;
        const files::open_failure f = files::open_regular_file(file, r.file);
        if (f != files::open_failure::none) {
            fail(c, QString("%1: %2").arg(r.file, QCoreApplication::translate("input files", files::describe(f))));
            return exit_failed;
        }
        if (!r.raw && files::looks_like_intel_hex(file)) {
            fail(c, QCoreApplication::translate("zova3",
                                                "%1 looks like an Intel HEX file: loading it would write its "
                                                "text into flash. Write HEX images with an update package "
                                                "(zova3 update), or give --raw to load the file as it is")
                        .arg(r.file));
            return exit_failed;
        }
    }
    if (const int status = unit_present(c); status != exit_ok) {
        return status;
    }
    flash::flash_address = static_cast<std::int32_t>(r.address);
    const interrupt_guard guard(interrupt_guard::kind::flash_write);
    flash_lines lines(c);
    lines.about_to_write(r.file);
    const bool ok = flash::download_f(lines, r.file).ok;
    if (r.json) {
        report(c, QJsonObject{
                      {"file", r.file},
                      {"address", static_cast<qint64>(r.address)},
                      {"verified", ok},
                      {"unit_sum", lines.last.unit_sum},
                      {"file_sum", lines.last.file_sum},
                  });
    }
    return ok ? exit_ok : exit_failed;
}

}  // namespace cli
