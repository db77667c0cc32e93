// The package reader: the bytes of a "*.z3b" package, decoded, split into
// fields and entries, and every entry's address and image path taken as an
// update would take them.
#include "package/package.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

#include "fuzz/scratch_file.h"
#include "package/run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const package::package_contents parsed = package::parse_package(content);
    if (parsed.fault != package::package_fault::none && !parsed.entries.empty()) {
        std::abort();  // a refused package has no entries to run
    }
    // The same bytes from a file, as the programs read them.
    const package::package_contents read = package::read_package(fuzzing::scratch_file(data, size, "package.z3b"));
    if (read.fault != parsed.fault || read.entries.size() != parsed.entries.size()) {
        std::abort();
    }
    const QString folder = fuzzing::scratch_folder();
    for (const package::entry& e : parsed.entries) {
        (void)package::parse_address(e.address);
        if (const std::optional<QString> path = package::image_path(folder, e.name)) {
            // The folder itself (an empty name, ".") is refused later as no
            // regular file; anything else must lie inside it.
            const QString clean = QDir::cleanPath(*path);
            if (clean != folder && !clean.startsWith(folder + u'/')) {
                std::abort();  // an image outside the package's folder
            }
        }
    }
    return 0;
}
