#include "cli/common.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>

#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/transport/linux_platform.h"
#include "devicelink/unit_lock.h"

namespace cli {

namespace {

void line(std::FILE* to, const QString& text)
{
    std::fprintf(to, "%s\n", qPrintable(text));
    std::fflush(to);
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
    line(c.out, QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
}

void report(const console& c, const QJsonArray& document)
{
    line(c.out, QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
}

void fail(const console& c, const QString& text)
{
    line(c.err, "zova3: " + text);
}

QString text_of(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

namespace {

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
