// zova3 load: vsadjust's command-file load, a file into flash at 0xE8000 or a
// given address, verified by the unit's check sum.
#include <QFile>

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
            fail(c, QString("%1: %2").arg(r.file, files::describe(f)));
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
    return flash::download_f(lines, r.file).ok ? exit_ok : exit_failed;
}

}  // namespace cli
