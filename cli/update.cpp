// zova3 update: runs an update package as vsupdate does, stopping at the first
// entry that fails, and optionally starts the microcontroller write after it.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <vector>

#include "cli/arguments.h"
#include "cli/common.h"
#include "cli/flash_lines.h"
#include "cli/interrupts.h"
#include "cli/keep_awake.h"
#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "files/qt/input_file.h"
#include "flash/flash.h"
#include "package/package.h"
#include "package/run.h"

namespace cli {

namespace {

QString describe(package::package_fault fault)
{
    // Faults in the package text have their own messages here; the file-level faults fall through
    // to the general file description below.
    switch (fault) {
    case package::package_fault::too_large:
        return QCoreApplication::translate("zova3", "too large for an update package");
    case package::package_fault::not_text:
        return QCoreApplication::translate("zova3", "not a text file");
    case package::package_fault::unterminated_quote:
        return QCoreApplication::translate("zova3", "a quoted field has no closing quote");
    case package::package_fault::nothing_to_write:
        return QCoreApplication::translate("zova3", "nothing to write");
    case package::package_fault::none:
    case package::package_fault::missing:
    case package::package_fault::not_regular:
    case package::package_fault::unreadable:
        break;
    }
    // A fault with no file_fault mapping, such as none, is described as unreadable.
    return cli::describe(package::file_fault_of(fault).value_or(files::file_fault::unreadable));
}

// The flash procedures' reports go to the same lines as a command-file load;
// the package adds the entry being written.
class package_lines final : public package::package_reporter {
public:
    // Wraps a flash_lines over the console, so the stage, progress and outcome lines match a
    // command-file load.
    explicit package_lines(const console& c) : lines_(c) {}

    void stage(flash::stage reached, const std::string& path) override { lines_.stage(reached, path); }
    void progress(std::uint32_t n, std::uint32_t length) override { lines_.progress(n, length); }
    void pump() override { lines_.pump(); }
    void finished(const flash::outcome& result) override
    {
        // Forwards the outcome, then completes the record opened by the latest entry_started; an
        // outcome with no record open changes no record.
        lines_.finished(result);
        if (!written.empty()) {
            written.back().result = result;
            written.back().done = true;
        }
    }
    // Answers false as soon as interrupt_guard::stop_requested() is true.
    bool go_on() override { return !interrupt_guard::stop_requested(); }

    void writing() override
    {
        lines_.line(QCoreApplication::translate("zova3", "writing the package: do not switch the ZOVA-3 off"));
    }
    void entry_started(const package::entry& e) override
    {
        // Each record starts with a default outcome and done false; finished fills both in later.
        written.push_back({e, {}, false});
        lines_.about_to_write(QString::fromStdString(e.name));
        lines_.line(QCoreApplication::translate("zova3", "%1 %2 at %3")
                        .arg(QString::fromStdString(e.kind), QString::fromStdString(e.name),
                             QString::fromStdString(e.address)));
    }
    // Set only here, so microcontroller_write can tell whether the package wrote a microcontroller
    // program.
    void microcontroller_image_written() override { microcontroller_image = true; }

    // The entries that wrote an image, in order, each with how it ended.
    struct written_entry {
        package::entry e;
        // Meaningful only when done is true.
        flash::outcome result;
        bool done = false;  // its download reached its end
    };
    // Read after the run by update_document and verified_names.
    std::vector<written_entry> written;
    bool microcontroller_image = false;

private:
    // Gets every stage, progress, pump and outcome call, and the package's own lines.
    flash_lines lines_;
};

QString hex(std::uint32_t v)
{
    // Six hex digits with leading zeros, upper case with a lower-case x: 0xabc gives 0x000ABC;
    // values above 0xFFFFFF get more digits.
    return QString("0x%1").arg(v, 6, 16, QChar('0')).toUpper().replace("0X", "0x");
}

QString cause_of(const package::entry_failure& f)
{
    // An entry with no refusal failed on its file, so the file fault is described instead.
    if (!f.refusal) {
        return cli::describe(f.cause);
    }
    switch (*f.refusal) {
    case package::entry_refusal::outside_folder:
        return QCoreApplication::translate("zova3", "not inside the package's folder");
    case package::entry_refusal::unknown_kind:
        return QCoreApplication::translate("zova3", "unknown kind");
    case package::entry_refusal::incomplete:
        return QCoreApplication::translate("zova3", "incomplete: an entry is a kind, a file and an address");
    case package::entry_refusal::bad_address:
        break;
    }
    // bad_address quotes the entry's address text as written in the package.
    return QCoreApplication::translate("zova3", "\"%1\" is not an address in the flash (&H0 to &HFFFFFF)")
        .arg(QString::fromStdString(f.e.address));
}

QString failure_line(const package::entry_failure& f)
{
    // Serves both the check before sending and a refusal reported by the run.
    return QCoreApplication::translate("zova3", "entry %1 (%2 %3): %4; nothing was written")
        .arg(f.position)
        .arg(QString::fromStdString(f.e.kind), QString::fromStdString(f.e.name), cause_of(f));
}

package::plan_cost total_cost(const package::package_plan& plan)
{
    package::plan_cost total;
    // Sums every field of each entry's cost; an empty plan gives the default-constructed cost.
    for (const package::planned_entry& p : plan.entries) {
        const package::plan_cost c = package::cost_of(p);
        total.frames_out += c.frames_out;
        total.data_frames += c.data_frames;
        total.frames_in += c.frames_in;
        total.ticks += c.ticks;
        total.milliseconds += c.milliseconds;
    }
    return total;
}

std::uint64_t bytes_of(const package::package_plan& plan)
{
    // The lengths are summed into a 64-bit total.
    std::uint64_t bytes = 0;
    for (const package::planned_entry& p : plan.entries) {
        bytes += p.length;
    }
    return bytes;
}

QString seconds(std::uint64_t ms)
{
    // One decimal: 1500 ms prints as 1.5 s and 1449 ms as 1.4 s.
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', 1) + " s";
}

QString total_line(const package::package_plan& plan)
{
    const package::plan_cost total = total_cost(plan);
    // The noun follows the count, so one entry reads as 1 image and any other count as images.
    return QCoreApplication::translate("zova3", "%1 %2, %3 bytes in %4 data frames, about %5 on a full-speed link")
        .arg(plan.entries.size())
        .arg(plan.entries.size() == 1 ? QCoreApplication::translate("zova3", "image")
                                      : QCoreApplication::translate("zova3", "images"))
        .arg(bytes_of(plan))
        .arg(total.data_frames)
        .arg(seconds(total.milliseconds));
}

void print_plan(const package::package_plan& plan, const console& c)
{
    for (const package::planned_entry& p : plan.entries) {
        const package::plan_cost cost = package::cost_of(p);
        // Ranges are printed with inclusive ends: an entry at 0x010000 of 0x100 bytes writes
        // 0x010000-0x0100FF, and the erase range ends at erased_end minus one.
        say(c,
            QCoreApplication::translate(
                "zova3", "entry %1: %2 %3 by %4: erases %5-%6, writes %7-%8, %9 bytes in %10 data frames, about %11")
                .arg(p.position)
                .arg(QString::fromStdString(p.e.kind), QString::fromStdString(p.e.name), package::routine_name(p.which),
                     hex(p.address), hex(p.erased_end - 1), hex(p.address), hex(p.address + p.length - 1))
                .arg(p.length)
                .arg(cost.data_frames)
                .arg(seconds(cost.milliseconds)));
    }
    say(c, QCoreApplication::translate("zova3", "total: %1").arg(total_line(plan)));
}

void print_plan_json(const package::package_plan& plan, const console& c)
{
    QJsonArray entries;
    for (const package::planned_entry& p : plan.entries) {
        const package::plan_cost cost = package::cost_of(p);
        // Unlike the text lines, the JSON ends are exclusive: write_end is address plus length.
        entries.append(QJsonObject{
            {"position", static_cast<qint64>(p.position)},
            {"kind", QString::fromStdString(p.e.kind)},
            {"file", QString::fromStdString(p.e.name)},
            {"routine", package::routine_name(p.which)},
            {"erase_start", static_cast<qint64>(p.address)},
            {"erase_end", static_cast<qint64>(p.erased_end)},
            {"write_start", static_cast<qint64>(p.address)},
            {"write_end", static_cast<qint64>(p.address + p.length)},
            {"bytes", static_cast<qint64>(p.length)},
            {"data_frames", static_cast<qint64>(cost.data_frames)},
            {"frames_out", static_cast<qint64>(cost.frames_out)},
            {"frames_in", static_cast<qint64>(cost.frames_in)},
            {"milliseconds", static_cast<qint64>(cost.milliseconds)},
        });
    }
    const package::plan_cost total = total_cost(plan);
    // ok is true only for a plan without failure that holds at least one entry.
    QJsonObject out{
        {"ok", !plan.failure && !plan.entries.empty()},
        {"entries", entries},
        {"total", QJsonObject{{"bytes", static_cast<qint64>(bytes_of(plan))},
                              {"data_frames", static_cast<qint64>(total.data_frames)},
                              {"frames_out", static_cast<qint64>(total.frames_out)},
                              {"frames_in", static_cast<qint64>(total.frames_in)},
                              {"milliseconds", static_cast<qint64>(total.milliseconds)}}},
    };
    // The failing entry is added only when there is one, with its cause worded as in the text
    // line.
    if (plan.failure) {
        out.insert("failure", QJsonObject{{"position", static_cast<qint64>(plan.failure->position)},
                                          {"kind", QString::fromStdString(plan.failure->e.kind)},
                                          {"file", QString::fromStdString(plan.failure->e.name)},
                                          {"cause", cause_of(*plan.failure)}});
    }
    report(c, out);
}

QJsonObject json_entry(const package_lines::written_entry& w)
{
    return QJsonObject{
        {"kind", QString::fromStdString(w.e.kind)},
        {"name", QString::fromStdString(w.e.name)},
        {"address", QString::fromStdString(w.e.address)},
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
        // Only entries whose download reached its end with an ok outcome count as written.
        if (w.done && w.result.ok) {
            names << QString::fromStdString(w.e.name);
        }
    }
    return names;
}

QString entry_named(const package::planned_entry& p)
{
    return QCoreApplication::translate("zova3", "entry %1 (%2 %3)")
        .arg(p.position)
        .arg(QString::fromStdString(p.e.kind), QString::fromStdString(p.e.name));
}

QJsonObject json_position(const package::planned_entry& p)
{
    return QJsonObject{{"position", static_cast<qint64>(p.position)},
                       {"kind", QString::fromStdString(p.e.kind)},
                       {"file", QString::fromStdString(p.e.name)}};
}

// After a package stopped inside an entry: one line each for what is done,
// what was cut, the unit's power and cable, and the way back; the same in
// the JSON document.
void say_way_back(const request& r, const console& c, const package::cut_package& cut, QJsonObject& document)
{
    QStringList done;
    QJsonArray completed;
    // Each completed entry goes both into the text line and into the JSON array, in plan order.
    for (const package::planned_entry& p : cut.completed) {
        done << entry_named(p);
        completed.append(json_position(p));
    }
    fail(c, QCoreApplication::translate("zova3", "completed: %1")
                .arg(done.isEmpty() ? QCoreApplication::translate("zova3", "none") : done.join(", ")));
    fail(c, QCoreApplication::translate("zova3", "cut: %1; its part of the flash is erased or half written")
                .arg(entry_named(cut.cut)));
    fail(c, QCoreApplication::translate("zova3", "keep the ZOVA-3 switched on and connected until it is updated"));
    // The command to repeat uses r.file as it was given.
    fail(c, QCoreApplication::translate("zova3", "running the same package again rewrites every image: zova3 update %1")
                .arg(r.file));
    document.insert("completed", completed);
    document.insert("cut", json_position(cut.cut));
}

// The package's writes, under one sleep inhibitor from the first erase to the
// last frame.
package::package_outcome run_kept_awake(const request& r, const console& c, const package::package_plan& plan,
                                        package_lines& lines)
{
    // The hold lives until the function returns, so the inhibitor covers the whole of run_plan.
    const inhibit::hold awake =
        keep_awake(r, c, QCoreApplication::translate("zova3", "updating the ZOVA-3 from %1").arg(r.file));
    return package::run_plan(plan, lines);
}

// The microcontroller write's start: one frame, under an inhibitor of its own.
void start_mcu_write_awake(const request& r, const console& c)
{
    const inhibit::hold awake =
        keep_awake(r, c, QCoreApplication::translate("zova3", "starting the ZOVA-3's microcontroller write"));
    // The inhibitor is held across the single start frame and released on return.
    flash::start_mcu_write();
}

// The package checked whole, before the unit is asked anything; with --check
// its plan is printed. exit_ok when there is something to write.
int check_whole(const request& r, const console& c, const package::package_plan& plan)
{
    // A package-level fault stops before any plan is printed, even with --check.
    if (plan.fault != package::package_fault::none) {
        fail(c, QString("%1: %2").arg(r.file, describe(plan.fault)));
        return exit_failed;
    }
    if (r.has("--check")) {
        // With --json the plan is printed even when an entry failed, carrying the failure in the
        // document; the text plan is printed only without a failure, since failure_line follows.
        if (r.json) {
            print_plan_json(plan, c);
        } else if (!plan.failure) {
            print_plan(plan, c);
        }
    }
    // A failing entry fails the check, so a normal update sends nothing to the unit.
    if (plan.failure) {
        fail(c, failure_line(*plan.failure));
        return exit_failed;
    }
    return exit_ok;
}

// The JSON document of a written package, built up as the update goes.
struct update_document {
    // Held by reference: the document must not outlive the request and console it was made with.
    const request& r;
    const console& c;
    QJsonObject document;

    // The entries are copied from lines here, so the document is built after the run, once
    // lines.written is complete.
    update_document(const request& req, const console& con, const package_lines& lines)
        : r(req), c(con), document{{"package", req.file}}
    {
        QJsonArray entries;
        for (const package_lines::written_entry& w : lines.written) {
            entries.append(json_entry(w));
        }
        document.insert("entries", entries);
    }

    // Reports how the update ended, with --json; returns code.
    int end(const char* result, int code, const char* microcontroller = nullptr)
    {
        // Without --json nothing is printed and only the code is returned.
        if (r.json) {
            document.insert("result", result);
            if (microcontroller != nullptr) {
                document.insert("microcontroller_write", microcontroller);
            }
            report(c, document);
        }
        return code;
    }
};

// Reports a package that did not reach its end; nothing when it did.
std::optional<int> unfinished(const package::package_plan& plan, const package::package_outcome& outcome,
                              const package_lines& lines, update_document& doc)
{
    const console& c = doc.c;
    // Each unfinished result reports and ends the document; done returns nothing so that
    // run_update goes on.
    switch (outcome.result) {
    case package::package_result::done:
        return std::nullopt;
    case package::package_result::entry_failed:
        fail(c,
             QCoreApplication::translate("zova3", "update failed; the entries after the failed one were not written"));
        // The lines about completed and cut entries follow only when cut_of finds an entry stopped
        // partway.
        if (const std::optional<package::cut_package> cut = package::cut_of(plan, outcome)) {
            say_way_back(doc.r, c, *cut, doc.document);
        }
        return doc.end("failed", exit_failed);
    case package::package_result::unreadable:
        fail(c, QString("%1: %2").arg(doc.r.file, describe(outcome.fault)));
        return doc.end("unreadable", exit_failed);
    case package::package_result::stopped: {
        const QStringList names = verified_names(lines);
        fail(c, QCoreApplication::translate("zova3",
                                            "update stopped by Ctrl-C; the unit is half updated. "
                                            "Written: %1")
                    .arg(names.isEmpty() ? QCoreApplication::translate("zova3", "nothing") : names.join(", ")));
        // A stop returns exit_interrupted rather than exit_failed.
        return doc.end("stopped", exit_interrupted);
    }
    case package::package_result::refused:
        // A refused outcome carries the refused entry, reported as during the check.
        fail(c, failure_line(*outcome.refusal));
        return doc.end("refused", exit_failed);
    }
    // Reached only for a result outside the listed ones, which is treated as finished.
    return std::nullopt;
}

// After a package that reached its end: the microcontroller write, when the
// package wrote its program and --mcu-write asks for it.
int microcontroller_write(const package_lines& lines, update_document& doc)
{
    const request& r = doc.r;
    const console& c = doc.c;
    const bool asked = r.has("--mcu-write");
    // Four endings follow: no microcontroller image, failing only when --mcu-write asked for the
    // write; asked but interrupted; not asked; or started.
    if (!lines.microcontroller_image) {
        if (asked) {
            fail(c, QCoreApplication::translate(
                        "zova3",
                        "the package wrote no microcontroller program, so the microcontroller write was not started"));
            return doc.end("done", exit_failed, "not_needed");
        }
        return doc.end("done", exit_ok, "not_needed");
    }
    // Any interrupt seen during the run keeps the write from starting, even though the package
    // itself reached its end.
    if (asked && interrupt_guard::interrupted()) {
        fail(c, QCoreApplication::translate("zova3", "interrupted: the microcontroller write was not started"));
        return doc.end("done", exit_failed, "not_started");
    }
    if (!asked) {
        say(c,
            QCoreApplication::translate("zova3",
                                        "the microcontroller write is still to be started: run the update again with "
                                        "--mcu-write, which writes every image again first"));
        return doc.end("done", exit_ok, "not_started");
    }
    // The dialog's button: the instructions first, then the one frame, with
    // no reply read and no wait.
    say(c, QCoreApplication::translate(
               "zova3",
               "microcontroller write started: wait until the ZOVA-3's LED stops blinking, and do not switch it off"));
    say(c, QCoreApplication::translate("zova3", "when the LED has stopped blinking, the update is complete"));
    // The watch starts before the frame is sent, so a unit lost while sending is reported by lost
    // instead of the success document.
    const devicelink::loss_watch watch;
    start_mcu_write_awake(r, c);
    if (watch.lost()) {
        return lost(c);
    }
    return doc.end("done", exit_ok, "started");
}

int run_update(const request& r, const console& c)
{
    // The whole package is checked from its encoded path before anything else, with or without a
    // unit.
    const package::package_plan plan = package::check_package(files::encode_path(r.file));
    // --check ends here with the check's status, so it never asks the unit anything.
    if (const int status = check_whole(r, c, plan); status != exit_ok || r.has("--check")) {
        return status;
    }
    say(c, QCoreApplication::translate("zova3", "plan: %1").arg(total_line(plan)));
    if (const int status = unit_present(c); status != exit_ok) {
        return status;
    }
    // The guard lives until run_update returns, covering both the package run and the
    // microcontroller write.
    const interrupt_guard guard(interrupt_guard::kind::package);
    package_lines lines(c);
    const package::package_outcome outcome = run_kept_awake(r, c, plan, lines);
    // Built only after the run, so its entries list every entry that was started.
    update_document doc(r, c, lines);
    if (const std::optional<int> code = unfinished(plan, outcome, lines, doc)) {
        return *code;
    }
    say(c, QCoreApplication::translate("zova3", "update completed"));
    return microcontroller_write(lines, doc);
}

std::optional<QString> parse_update(const words& w, request& r)
{
    // The two flags are refused together while parsing, before any file is read.
    if (r.has("--check") && r.has("--mcu-write")) {
        return QCoreApplication::translate("zova3", "update --check sends nothing, so it takes no --mcu-write");
    }
    return one_file(w.positional, r);
}

// The flags update accepts besides the package path.
constexpr std::string_view flags[] = {"--mcu-write", "--check", "--json"};
constexpr usage_line usage[] = {
    {"update PACKAGE.z3b [--mcu-write] [--json]", QT_TRANSLATE_NOOP("zova3",
                                                                    "run an update package, stopping at the first\n"
                                                                    "failure; --mcu-write then starts the\n"
                                                                    "microcontroller write")},
    {"update --check PACKAGE.z3b [--json]", QT_TRANSLATE_NOOP("zova3",
                                                              "check the package whole without a unit and print\n"
                                                              "its plan: entries, flash ranges, frames, time")}};
constexpr std::string_view details =
    QT_TRANSLATE_NOOP("zova3",
                      "Ctrl-C never cuts an image short, and by default not the package either:\n"
                      "the images of a package belong together. The first Ctrl-C says so and the\n"
                      "update goes on to its end. A second Ctrl-C stops it after the image being\n"
                      "written, leaving the unit half updated: no further entry is written, and\n"
                      "zova3 exits with status 130, naming the entries that were written.\n");

}  // namespace

// The row ties update's flags, both usage lines and the Ctrl-C details to its parse and run steps.
command_row update_command()
{
    return {
        .name = "update", .flags = flags, .usage = usage, .details = details, .parse = parse_update, .run = run_update};
}

}  // namespace cli
