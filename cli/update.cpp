// zova3 update: runs an update package as vsupdate does, stopping at the first
// entry that fails, and optionally starts the microcontroller write after it.
#include "cli/common.h"

#include <QCoreApplication>
#include "cli/flash_lines.h"
#include "cli/interrupts.h"
#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "package/package.h"
#include "package/run.h"

namespace cli {

namespace {

QString describe(update::package_fault fault)
{
    switch (fault) {
    case update::package_fault::none: return QCoreApplication::translate("zova3", "no fault");
    case update::package_fault::missing: return QCoreApplication::translate("zova3", "no such file");
    case update::package_fault::not_regular: return QCoreApplication::translate("zova3", "not a regular file");
    case update::package_fault::too_large: return QCoreApplication::translate("zova3", "too large for an update package");
    case update::package_fault::unreadable: return QCoreApplication::translate("zova3", "cannot be read");
    case update::package_fault::not_text: return QCoreApplication::translate("zova3", "not a text file");
    case update::package_fault::unterminated_quote: return QCoreApplication::translate("zova3", "a quoted field has no closing quote");
    }
    return QCoreApplication::translate("zova3", "cannot be used");
}

// The flash procedures' reports go to the same lines as a command-file load;
// the package adds the entry being written.
class package_lines final : public update::package_reporter {
public:
    explicit package_lines(const console& c) : console_(c), lines_(c) {}

    void stage(flash::stage reached, const QString& path) override { lines_.stage(reached, path); }
    void progress(std::uint32_t n, std::uint32_t length) override { lines_.progress(n, length); }
    void pump() override { lines_.pump(); }
    void finished(const flash::outcome& result) override { lines_.finished(result); }

    void writing() override { lines_.line(QCoreApplication::translate("zova3", "writing the package: do not switch the ZOVA-3 off")); }
    void entry_started(const update::entry& e) override
    {
        lines_.about_to_write(e.name);
        lines_.line(QCoreApplication::translate("zova3", "%1 %2 at %3").arg(e.kind, e.name, e.address));
    }
    void entry_refused(const update::entry& e, update::entry_refusal why) override
    {
        fail(console_, why == update::entry_refusal::outside_folder
                           ? QCoreApplication::translate("zova3", "%1: not inside the package's folder").arg(e.name)
                           : QCoreApplication::translate("zova3", "%1: address %2 is outside the flash").arg(e.name, e.address));
    }
    void microcontroller_image_written() override { microcontroller_image = true; }

    bool microcontroller_image = false;

private:
    const console& console_;
    flash_lines lines_;
};

}  // namespace

int run_update(const request& r, const console& c)
{
    // A package that cannot be read is refused before the unit is asked anything.
    if (const update::package p = update::read_package(r.file); p.fault != update::package_fault::none) {
        fail(c, QString("%1: %2").arg(r.file, describe(p.fault)));
        return exit_failed;
    }
    if (!unit_present(c)) {
        return exit_no_unit;
    }
    const interrupt_guard guard(interrupt_guard::kind::flash_write);
    package_lines lines(c);
    const update::package_outcome outcome = update::run_package(r.file, lines);
    switch (outcome.result) {
    case update::package_result::done:
        break;
    case update::package_result::entry_failed:
        fail(c, QCoreApplication::translate("zova3", "update failed; the entries after the failed one were not written"));
        return exit_failed;
    case update::package_result::unreadable:
        fail(c, QString("%1: %2").arg(r.file, describe(outcome.fault)));
        return exit_failed;
    }
    say(c, QCoreApplication::translate("zova3", "update completed"));

    if (!lines.microcontroller_image) {
        if (r.mcu_write) {
            fail(c, QCoreApplication::translate("zova3", "the package wrote no microcontroller program, so the microcontroller write was not started"));
            return exit_failed;
        }
        return exit_ok;
    }
    if (r.mcu_write && interrupt_guard::interrupted()) {
        fail(c, QCoreApplication::translate("zova3", "interrupted: the microcontroller write was not started"));
        return exit_failed;
    }
    if (!r.mcu_write) {
        say(c, QCoreApplication::translate("zova3", "the microcontroller write is still to be started: run the update again with --mcu-write"));
        return exit_ok;
    }
    // The dialog's button: the instructions first, then the one frame, with
    // no reply read and no wait.
    say(c, QCoreApplication::translate("zova3", "microcontroller write started: wait until the ZOVA-3's LED stops blinking, and do not switch it off"));
    say(c, QCoreApplication::translate("zova3", "when the LED has stopped blinking, the update is complete"));
    const devicelink::loss_watch watch;
    devicelink::build::mcu_write();
    devicelink::write_report(devicelink::command_frame);
    if (watch.lost()) {
        return lost(c);
    }
    return exit_ok;
}

}  // namespace cli
