// The targets whose reader takes a path: each input is written to one file
// in a private folder of the process, which the reader then opens as a user's
// file would be opened.
#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing {

inline const QString& scratch_folder()
{
    static const QString folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zova-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        // As the readers see it, with no symbolic link on the way.
        return QFileInfo(QString::fromStdString(pattern)).canonicalFilePath();
    }();
    return folder;
}

// Replaces the scratch file's content with data; returns its path.
inline QString scratch_file(const std::uint8_t* data, std::size_t size, const char* name = "input")
{
    const QString path = scratch_folder() + u'/' + QLatin1String(name);
    std::FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror("scratch file");
        std::abort();
    }
    return path;
}

}  // namespace fuzzing
