#include "files/qt/input_file.h"

#include <unistd.h>

namespace files {

std::string encode_path(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString decode_path(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

open_failure open_regular_file(QFile& file, const QString& path, std::int64_t size_limit)
{
    input_file opened;
    if (const open_failure failure = open_regular_file(opened, encode_path(path), size_limit);
        failure != open_failure::none) {
        return failure;
    }
    const int fd = opened.release();
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return open_failure::unreadable;
    }
    return open_failure::none;
}

}  // namespace files
