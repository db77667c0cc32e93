// zova3 update: runs an update package as vsupdate does, stopping at the first
// entry that fails, and optionally starts the microcontroller write after it.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <vector>

#include "cli/common.h"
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
    void entry_refused(const update::entry& e, update::entry_refusal why) override
    {
        fail(console_, why == update::entry_refusal::outside_folder
                           ? QCoreApplication::translate("zova3", "%1: not inside the package's folder").arg(e.name)
                           : QCoreApplication::translate("zova3", "%1: address %2 is outside the flash").arg(e.name, e.address));
    }
    void finished(const flash::outcome& result) override
    {
        lines_.finished(result);
        if (!written.empty()) {
            written.back().result = result;
            written.back().done = true;
        }
    }
    bool go_on() override { return !interrupt_guard::stop_requested(); }

    void writing() override { lines_.line(QCoreApplication::translate("zova3", "writing the package: do not switch the ZOVA-3 off")); }
    void entry_started(const update::entry& e) override
    {
        written.push_back({e, {}, false});
        lines_.about_to_write(e.name);
        lines_.line(QCoreApplication::translate("zova3", "%1 %2 at %3").arg(e.kind, e.name, e.address));
    }
    void microcontroller_image_written() override { microcontroller_image = true; }

    // The entries that wrote an image, in order, each with how it ended.
    struct written_entry {
        update::entry e;
        flash::outcome result;
        bool done = false;  // its download reached its end
    };
    std::vector<written_entry> written;
    bool microcontroller_image = false;

private:
    const console& console_;
    flash_lines lines_;
};

}  // namespace

namespace {

QJsonObject json_entry(const package_lines::written_entry& w)
{
    return QJsonObject{
        {"kind", w.e.kind},
        {"name", w.e.name},
        {"address", w.e.address},
        {"verified", w.done && w.result.ok},
        {"unit_sum", w.result.unit_sum},
        {"file_sum", w.result.file_sum},
    };
}

// The names of the entries whose images were written and verified.
QStringList verified_names(const package_lines& lines)
{
    QStringList names;
    for (const package_lines::written_entry& w : lines.written) {
        if (w.done && w.result.ok) {
            names << w.e.name;
        }
    }
    return names;
}

}  // namespace

int run_update(const request& r, const console& c)
{
    // A package that cannot be read is refused before the unit is asked anything.
    const update::package p = update::read_package(r.file);
    if (p.fault != update::package_fault::none) {
        fail(c, QString("%1: %2").arg(r.file, describe(p.fault)));
        return exit_failed;
    }
    if (!unit_present(c)) {
        return exit_no_unit;
    }
    const interrupt_guard guard(interrupt_guard::kind::package);
    package_lines lines(c);
    const update::package_outcome outcome = update::run_package(r.file, lines);

    QJsonObject document{{"package", r.file}};
    QJsonArray entries;
    for (const package_lines::written_entry& w : lines.written) {
        entries.append(json_entry(w));
    }
    document.insert("entries", entries);
    const auto result_only = [&](const char* result, int code) {
        if (r.json) {
            document.insert("result", result);
            report(c, document);
        }
        return code;
    };

    switch (outcome.result) {
    case update::package_result::done:
        break;
    case update::package_result::entry_failed:
        fail(c, QCoreApplication::translate("zova3", "update failed; the entries after the failed one were not written"));
        return result_only("failed", exit_failed);
    case update::package_result::unreadable:
        fail(c, QString("%1: %2").arg(r.file, describe(outcome.fault)));
        return result_only("unreadable", exit_failed);
    case update::package_result::stopped: {
        const QStringList names = verified_names(lines);
        fail(c, QCoreApplication::translate("zova3", "update stopped by Ctrl-C; the unit is half updated. "
                                                     "Written: %1")
                    .arg(names.isEmpty() ? QCoreApplication::translate("zova3", "nothing") : names.join(", ")));
        return result_only("stopped", exit_interrupted);
    }
    }
    say(c, QCoreApplication::translate("zova3", "update completed"));

    const auto finish = [&](const char* microcontroller, int code) {
        if (r.json) {
            document.insert("result", "done");
            document.insert("microcontroller_write", microcontroller);
            report(c, document);
        }
        return code;
    };
    if (!lines.microcontroller_image) {
        if (r.mcu_write) {
            fail(c, QCoreApplication::translate(
                        "zova3", "the package wrote no microcontroller program, so the microcontroller write was not started"));
            return finish("not_needed", exit_failed);
        }
        return finish("not_needed", exit_ok);
    }
    if (r.mcu_write && interrupt_guard::interrupted()) {
        fail(c, QCoreApplication::translate("zova3", "interrupted: the microcontroller write was not started"));
        return finish("not_started", exit_failed);
    }
    if (!r.mcu_write) {
        say(c, QCoreApplication::translate(
                   "zova3", "the microcontroller write is still to be started: run the update again with --mcu-write"));
        return finish("not_started", exit_ok);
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
    return finish("started", exit_ok);
}

}  // namespace cli
