// The checked readers' Qt edge: file names as QString, and the checked open
// into a QFile for readers that hand the file on to Qt (pictures).
#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <limits>
#include <string>

#include "files/input_file.h"

namespace files {

// A file name in the system's encoding, as the plain readers take it.
std::string encode_path(const QString& path);
// The name back, for messages and Qt's own file classes.
QString decode_path(const std::string& path);

// open_regular_file into a QFile: the same checks, the same refusals. The
// opened QFile has no file name of its own: callers keep path for messages.
file_fault open_regular_file(QFile& file, const QString& path,
                             std::int64_t size_limit = std::numeric_limits<std::int64_t>::max());

}  // namespace files
