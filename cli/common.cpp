/*
 * Gives every command its console lines and, for runs with --json, exactly one JSON document. run
 * resets the file's shared json_run state, sets holding from r.json, calls the row's run, then
 * prints either the held report on success or an error document built from it and fail's lines,
 * and resets again. say and note only print, while fail also records its line.
 */
#include "cli/common.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStringList>

#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/qt/denied_note.h"
#include "devicelink/transport/linux_platform.h"
#include "devicelink/unit_lock.h"

namespace cli {

namespace {

// Each line is flushed at once, so lines on out and err appear in the order written even when out
// is a pipe or a file.
void line(std::FILE* to, const QString& text)
{
    std::fprintf(to, "%s\n", qPrintable(text));
    std::fflush(to);
}

QString compact(const QJsonDocument& document)
{
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

// The document of the run under way, for run to print at its end:
// whether one is being held at all (a run with --json), the command's report
// and its failure lines.
struct json_run {
    bool holding = false;
    std::optional<QJsonDocument> reported;
    QStringList failures;
};
// The one json_run of the process: run and usage_failure reset it before and after their work, and
// report and fail fill it in between.
json_run current;

// While holding, each report replaces the one before, so only the last reaches the document;
// outside run, holding is false and the document is printed at once.
void hold_or_print(const console& c, const QJsonDocument& document)
{
    if (current.holding) {
        current.reported = document;
        return;
    }
    line(c.out, compact(document));
}

// Codes without a case of their own, exit_failed among them, are of kind "failed".
QString kind_of(int code)
{
    switch (code) {
    case exit_usage:
        return QStringLiteral("usage");
    case exit_no_unit:
        return QStringLiteral("no_unit");
    case exit_in_use:
        return QStringLiteral("in_use");
    case exit_interrupted:
        return QStringLiteral("interrupted");
    default:
        return QStringLiteral("failed");
    }
}

// What a failure that printed no line of its own is, in words.
QString default_message(int code)
{
    switch (code) {
    case exit_usage:
        return QCoreApplication::translate("zova3", "usage error");
    case exit_no_unit:
        return QCoreApplication::translate("zova3", "no ZOVA-3 found");
    case exit_in_use:
        return QCoreApplication::translate("zova3", "the ZOVA-3 is in use by another program");
    case exit_interrupted:
        return QCoreApplication::translate("zova3", "interrupted");
    default:
        return QCoreApplication::translate("zova3", "the operation failed");
    }
}

}  // namespace

void say(const console& c, const QString& text)
{
    if (!c.quiet) {
        line(c.out, text);
    }
}

void report(const console& c, const QJsonObject& document)
{
    hold_or_print(c, QJsonDocument(document));
}

void report(const console& c, const QJsonArray& document)
{
    hold_or_print(c, QJsonDocument(document));
}

void fail(const console& c, const QString& text)
{
    current.failures << text;
    line(c.err, "zova3: " + text);
}

void note(const console& c, const QString& text)
{
    line(c.err, "zova3: " + text);
}

// An object report's members are copied first, so code, kind and message replace any of the same
// name; an array report goes under "report". With failures "a" and "b", message is "a" and lines
// is ["a", "b"]; with none and exit_no_unit, message is "no ZOVA-3 found".
QJsonObject error_document(int code)
{
    QJsonObject error;
    // What the command reported before it failed (the entries an update
    // wrote, a load's sums) stays in the document.
    if (current.reported && current.reported->isObject()) {
        error = current.reported->object();
    } else if (current.reported) {
        error.insert("report", current.reported->array());
    }
    error.insert("code", code);
    error.insert("kind", kind_of(code));
    error.insert("message", current.failures.isEmpty() ? default_message(code) : current.failures.first());
    if (current.failures.size() > 1) {
        error.insert("lines", QJsonArray::fromStringList(current.failures));
    }
    return QJsonObject{{"error", error}};
}

int run(const request& r, const console& c)
{
    // Cleared first so that a report or failure line left by an earlier run cannot reach this
    // run's document.
    current = json_run{};
    current.holding = r.json;
    const int code = r.row->run(r, c);
    if (r.json) {
        // A failure prints the error document even when a report was held; a success that reported
        // nothing prints no line.
        if (code != exit_ok) {
            line(c.out, compact(QJsonDocument(error_document(code))));
        } else if (current.reported) {
            line(c.out, compact(*current.reported));
        }
    }
    current = json_run{};
    return code;
}

void usage_failure(const console& c, const QString& text, bool json)
{
    // holding stays false here, and the state is cleared on both sides so the error document
    // carries only this line and the next run starts empty.
    current = json_run{};
    fail(c, text);
    if (json) {
        line(c.out, compact(QJsonDocument(error_document(exit_usage))));
    }
    current = json_run{};
}

QString text_of(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

namespace {

// Checked in this order, so the first reason found is the one given; a file that does not exist
// yet passes when its folder takes new files.
std::optional<QString> why_unwritable(const QString& path)
{
    const QFileInfo file(path);
    if (file.isDir()) {
        return QCoreApplication::translate("zova3", "is a folder");
    }
    if (file.exists() && !file.isFile()) {
        return QCoreApplication::translate("zova3", "not a regular file");
    }
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists()) {
        return QCoreApplication::translate("zova3", "its folder does not exist");
    }
    if (!folder.isDir()) {
        return QCoreApplication::translate("zova3", "its folder is not a folder");
    }
    // The file is written beside its place and renamed into it, so the folder
    // must take a new file even when the file itself is writable.
    if (!folder.isWritable()) {
        return QCoreApplication::translate("zova3", "no permission to write in its folder");
    }
    return std::nullopt;
}

}  // namespace

bool writable(const console& c, const QString& path)
{
    if (const auto why = why_unwritable(path)) {
        fail(c, QCoreApplication::translate("zova3", "%1: cannot be written: %2").arg(path, *why));
        return false;
    }
    return true;
}

// A busy unit is refused before anything is sent, naming the holder's program and process when
// known; otherwise the lock is moved into held even when the unit then does not answer.
int unit_present(const console& c)
{
    // Held until zova3 ends: one command is one operation.
    static devicelink::unit_lock held;
    devicelink::unit_check check = devicelink::check_unit();
    if (check.busy) {
        const QString path = QString::fromStdString(devicelink::device_path);
        const devicelink::lock_holder& holder = *check.busy;
        fail(c, holder.program.empty()
                    ? QCoreApplication::translate("zova3", "the ZOVA-3 at %1 is in use by another program").arg(path)
                    : QCoreApplication::translate("zova3", "the ZOVA-3 at %1 is in use by %2, process %3")
                          .arg(path, QString::fromStdString(holder.program))
                          .arg(holder.pid));
        return exit_in_use;
    }
    held = std::move(check.lock);
    if (check.answers) {
        return exit_ok;
    }
    // A unit that does not answer is reported in the first way that applies: detected but silent,
    // its device node refused to us, a chosen interface that is no usable unit, or nothing found;
    // each ends with exit_no_unit.
    if (devicelink::device_detected) {
        fail(c, QCoreApplication::translate("zova3", "the ZOVA-3 at %1 does not answer")
                    .arg(QString::fromStdString(devicelink::device_path)));
    } else if (const std::string node = devicelink::denied_path(); !node.empty()) {
        fail(c, devicelink::denied_access_note(QString::fromStdString(node)));
    } else if (const std::string& chosen = devicelink::chosen_interface(); !chosen.empty()) {
        fail(c, QCoreApplication::translate(
                    "zova3", "%1 is not a ZOVA-3 that can be used; nothing was sent (zova3 list shows what it is)")
                    .arg(QString::fromStdString(chosen)));
    } else {
        fail(c, QCoreApplication::translate("zova3", "no ZOVA-3 found (zova3 list shows the interfaces looked at)"));
    }
    return exit_no_unit;
}

int lost(const console& c)
{
    fail(c, QCoreApplication::translate("zova3", "the connection to the ZOVA-3 was lost"));
    return exit_failed;
}

}  // namespace cli
