// zova3 load: vsadjust's command-file load, a file into flash at 0xE8000 or a
// given address, verified by the unit's check sum.
#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>

#include "cli/common.h"
#include "cli/flash_lines.h"
#include "cli/interrupts.h"
#include "cli/keep_awake.h"
#include "files/input_file.h"

namespace cli {

namespace {

// Whether the file begins as Intel HEX does: a first line that is one whole
// record (a colon, then at least the count, address, type and check sum in
// hexadecimal digits). Such a file written as it is would put its text into
// flash; what the user meant is an update package entry or vsupdate.
bool looks_like_intel_hex(QFile& file)
{
    const QByteArray first = file.readLine(1024).trimmed();
    static const QRegularExpression record("^:([0-9A-Fa-f]{2}){5,}$");
    return record.match(QString::fromLatin1(first)).hasMatch();
}

}  // namespace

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
        if (!r.raw && looks_like_intel_hex(file)) {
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
    bool ok = false;
    {
        const inhibit::hold awake =
            keep_awake(r, c, QCoreApplication::translate("zova3", "writing %1 into the ZOVA-3's flash").arg(r.file));
        ok = flash::download_f(lines, r.file).ok;
    }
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
