#include "cli/common.h"

#include <QFileInfo>

#include "devicelink/commands.h"
#include "devicelink/link.h"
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
    line(c.out, text);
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
        return QStringLiteral("is a folder");
    }
    if (file.exists() && !file.isFile()) {
        return QStringLiteral("not a regular file");
    }
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists()) {
        return QStringLiteral("its folder does not exist");
    }
    if (!folder.isDir()) {
        return QStringLiteral("its folder is not a folder");
    }
    // The file is written beside its place and renamed into it, so the folder
    // must take a new file even when the file itself is writable.
    if (!folder.isWritable()) {
        return QStringLiteral("no permission to write in its folder");
    }
    return std::nullopt;
}

}  // namespace

bool writable(const console& c, const QString& path)
{
    if (const auto why = why_unwritable(path)) {
        fail(c, QString("%1: cannot be written: %2").arg(path, *why));
        return false;
    }
    return true;
}

int unit_present(const console& c)
{
    // Held until zova3 ends: one command is one operation.
    static devicelink::unit_lock held;
    if (devicelink::find_device()) {
        devicelink::lock_attempt taken = devicelink::lock_unit();
        if (taken.busy) {
            fail(c, QString("the ZOVA-3 at %1 is %2")
                        .arg(QString::fromStdString(devicelink::device_path),
                             QString::fromStdString(devicelink::in_use_text(*taken.busy))));
            return exit_in_use;
        }
        held = std::move(taken.lock);
        if (devicelink::presence_answered()) {
            return exit_ok;
        }
    }
    if (devicelink::device_detected) {
        fail(c, QString("the ZOVA-3 at %1 does not answer").arg(QString::fromStdString(devicelink::device_path)));
    } else if (const std::string node = devicelink::denied_path(); !node.empty()) {
        fail(c, QString("access to the ZOVA-3 at %1 was denied; install the udev rule 60-zova3.rules and re-plug "
                        "the unit, or log in at the seat")
                    .arg(QString::fromStdString(node)));
    } else {
        fail(c, "no ZOVA-3 found (zova3 list shows the interfaces looked at)");
    }
    return exit_no_unit;
}

int lost(const console& c)
{
    fail(c, "the connection to the ZOVA-3 was lost");
    return exit_failed;
}

}  // namespace cli
