/*
 * Bridges QString file names to the checked open: names go through QFile's encoding, and a checked
 * descriptor is handed to a QFile.
 */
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

file_fault open_regular_file(QFile& file, const QString& path, std::int64_t size_limit)
{
    input_file opened;
    if (const file_fault failure = open_regular_file(opened, encode_path(path), size_limit);
        failure != file_fault::none) {
        return failure;
    }
    const int fd = opened.release();
    // release stops input_file from closing fd. AutoCloseHandle leaves closing to the QFile, and
    // if the QFile cannot take the descriptor it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file_fault::unreadable;
    }
    return file_fault::none;
}

}  // namespace files
