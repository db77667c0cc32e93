// zova3 load: vsadjust's command-file load, a file into flash at 0xE8000 or a
// given address, verified by the unit's check sum.
#include <QCoreApplication>
#include <QJsonObject>

#include "cli/arguments.h"
#include "cli/common.h"
#include "cli/flash_lines.h"
#include "cli/interrupts.h"
#include "cli/keep_awake.h"
#include "files/qt/input_file.h"
#include "flash/command_file.h"

namespace cli {

namespace {

// This is the target when --address is absent, the 0xE8000 named in the usage line and the refusal
// messages.
constexpr auto default_address = static_cast<std::uint32_t>(flash::command_file_address);
// This is the bound handed to parse_number, so "--address 0x1000000" is refused while parsing,
// before any file is opened.
constexpr std::uint32_t highest_flash_address = 0xFFFFFF;  // addresses travel in 24 bits

// The default is stored first, so a request without --address still carries a target. Then the
// positional words go to one_file for FILE.
std::optional<QString> parse_load(const words& w, request& r)
{
    r.address = default_address;
    if (w.address_given) {
        const std::optional<std::uint32_t> a = parse_number(w.address, highest_flash_address);
        if (!a) {
            return QCoreApplication::translate("zova3", "not a flash address (0 to 0xFFFFFF): %1").arg(w.address);
        }
        r.address = *a;
    }
    return one_file(w.positional, r);
}

int run_load(const request& r, const console& c)
{
    // A file that cannot be used is refused before the unit is asked anything.
    const std::string path = files::encode_path(r.file);
    // --raw and --overwrite-firmware are passed in, so the check itself decides whether a refusal
    // applies. The refusals are tested in order (cannot open, Intel HEX, firmware), all before
    // unit_present, so a bad file costs no exchange with the unit.
    const flash::command_file_check check =
        flash::check_command_file(path, r.has("--raw"), r.address, r.has("--overwrite-firmware"));
    // An empty file is left to the download, which says it is empty.
    if (check.refusal == flash::command_file_refusal::cannot_open) {
        // The fault is translated in the "input files" context and prefixed with the file name
        // exactly as typed.
        fail(c,
             QString("%1: %2").arg(r.file, QCoreApplication::translate("input files", files::describe(check.fault))));
        return exit_failed;
    }
    if (check.refusal == flash::command_file_refusal::intel_hex) {
        fail(c, QCoreApplication::translate("zova3",
                                            "%1 looks like an Intel HEX file: loading it would write its "
                                            "text into flash. Write HEX images with an update package "
                                            "(zova3 update), or give --raw to load the file as it is")
                    .arg(r.file));
        return exit_failed;
    }
    if (check.refusal == flash::command_file_refusal::firmware) {
        // The default address has its own wording because there the limit is a size: 0xE8000 +
        // 0x10000 = 0xF8000, the firmware's start. Elsewhere the address is printed upper-case
        // after "0x", so 0xf0000 shows as "0xF0000".
        fail(c, r.address == default_address
                    ? QCoreApplication::translate("zova3",
                                                  "%1 holds %2 bytes: a command file at 0xE8000 may hold at most "
                                                  "65536 (64 KiB), or it would overwrite the firmware at 0xF8000; "
                                                  "nothing was sent")
                          .arg(r.file)
                          .arg(check.length)
                    : QCoreApplication::translate("zova3",
                                                  "%1 from 0x%2 would overwrite the firmware (0xF8000 to 0xFFFFF, "
                                                  "or the short image at 0x1F1000); nothing was sent. Give "
                                                  "--overwrite-firmware to write it there anyway")
                          .arg(r.file, QString::number(r.address, 16).toUpper()));
        return exit_failed;
    }
    // The unit is looked for only after the file passed every check. A status such as no unit or
    // in use is returned unchanged.
    if (const int status = unit_present(c); status != exit_ok) {
        return status;
    }
    // The guard lives until run_load returns. A Ctrl-C during the write or the report is therefore
    // only noted, and the write runs to its end.
    const interrupt_guard guard(interrupt_guard::kind::flash_write);
    // lines receives the progress and result lines of the load. lines.last keeps the unit's and
    // the file's sums for the JSON report.
    flash_lines lines(c);
    lines.about_to_write(r.file);
    bool ok = false;
    {
        // The sleep hold covers the write alone and is released when the inner block closes,
        // before the report.
        const inhibit::hold awake =
            keep_awake(r, c, QCoreApplication::translate("zova3", "writing %1 into the ZOVA-3's flash").arg(r.file));
        // Only the ok field of the result is kept. The sums are read from lines.last.
        ok = flash::load_command_file(lines, path, r.address).ok;
    }
    // The document is written whether or not the sums matched; a mismatch shows as "verified":
    // false.
    if (r.json) {
        report(c, QJsonObject{
                      {"file", r.file},
                      {"address", static_cast<qint64>(r.address)},
                      {"verified", ok},
                      {"unit_sum", lines.last.unit_sum},
                      {"file_sum", lines.last.file_sum},
                  });
    }
    // A failed verification exits with exit_failed (1), even when a JSON document was printed.
    return ok ? exit_ok : exit_failed;
}

constexpr std::string_view flags[] = {"--raw", "--overwrite-firmware", "--json"};
constexpr usage_line usage[] = {{"load FILE [--address ADDR] [--raw] [--overwrite-firmware] [--json]",
                                 QT_TRANSLATE_NOOP("zova3",
                                                   "write a command file into flash (default 0xE8000)\n"
                                                   "and verify it; a file that looks like Intel HEX\n"
                                                   "is refused unless --raw is given, and one that\n"
                                                   "would reach the firmware (0xF8000 to 0xFFFFF,\n"
                                                   "0x1F1000) unless --overwrite-firmware is given")}};

}  // namespace

// .address = true marks the row as taking --address, which parse_load reads through
// w.address_given.
command_row load_command()
{
    return {.name = "load", .flags = flags, .address = true, .usage = usage, .parse = parse_load, .run = run_load};
}

}  // namespace cli
