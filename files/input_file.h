// Opening the files a user hands the programs (images, HEX files, packages,
// timing data, command files). Only regular files are read: a FIFO, a device
// or a directory is refused before anything could block on it.
#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <limits>

#include "files/regular_file.h"

namespace files {

// Opens path read-only into file when it is a regular file of at most
// size_limit bytes. The check and the open are one step (the descriptor that
// was checked is the one read), so the file cannot be swapped in between.
// The opened QFile has no file name of its own: callers keep path for messages.
open_failure open_regular_file(QFile& file, const QString& path,
                               std::int64_t size_limit = std::numeric_limits<std::int64_t>::max());

// Whether an opened file begins as Intel HEX does: a first line that is one
// whole record (a colon, then at least the count, address, type and check sum
// in hexadecimal digits). Such a file written into flash as it is would put
// its text there; what the user meant is an update package entry. Reads from
// the file's current position.
bool looks_like_intel_hex(QFile& file);

}  // namespace files
