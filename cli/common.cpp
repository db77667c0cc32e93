#include "cli/common.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/linux_platform.h"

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

bool unit_present(const console& c)
{
    if (devicelink::unit_answers()) {
        return true;
    }
    if (devicelink::device_detected) {
        fail(c, QString("the ZOVA-3 at %1 does not answer").arg(QString::fromStdString(devicelink::device_path)));
    } else if (const std::string node = devicelink::denied_path(); !node.empty()) {
        fail(c, QString("access to the ZOVA-3 at %1 was denied; install the udev rule 60-zova3.rules and re-plug "
                        "the unit, or log in at the seat")
                    .arg(QString::fromStdString(node)));
    } else if (const std::string& chosen = devicelink::chosen_interface(); !chosen.empty()) {
        fail(c, QCoreApplication::translate(
                    "zova3", "%1 is not a ZOVA-3 that can be used; nothing was sent (zova3 list shows what it is)")
                    .arg(QString::fromStdString(chosen)));
    } else {
        fail(c, "no ZOVA-3 found (zova3 list shows the interfaces looked at)");
    }
    return false;
}

int lost(const console& c)
{
    fail(c, "the connection to the ZOVA-3 was lost");
    return exit_failed;
}

}  // namespace cli
