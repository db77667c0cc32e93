#include "files/input_file.h"

#include <QRegularExpression>

#include <unistd.h>

namespace files {

open_failure open_regular_file(QFile& file, const QString& path, std::int64_t size_limit)
{
    const opened_file opened = open_regular_file(QFile::encodeName(path).toStdString(), size_limit);
    if (opened.failure != open_failure::none) {
        return opened.failure;
    }
    if (!file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        return open_failure::unreadable;
    }
    return open_failure::none;
}

bool looks_like_intel_hex(QFile& file)
{
    const QByteArray first = file.readLine(1024).trimmed();
    static const QRegularExpression record("^:([0-9A-Fa-f]{2}){5,}$");
    return record.match(QString::fromLatin1(first)).hasMatch();
}

}  // namespace files
