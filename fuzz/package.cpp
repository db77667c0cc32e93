// The package reader: the bytes of a "*.z3b" package, decoded, split into
// fields and entries, and every entry's address and image path taken as an
// update would take them.
#include "package/package.h"

#include <cstdlib>

#include "fuzz/scratch_file.h"
#include "package/run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const package::package_contents parsed = package::parse_package(std::span(data, size));
    if (parsed.fault != package::package_fault::none && !parsed.entries.empty()) {
        std::abort();  // a refused package has no entries to run
    }
    // The same bytes from a file, as the programs read them.
    const package::package_contents read = package::read_package(fuzzing::scratch_file(data, size, "package.z3b"));
    if (read.fault != parsed.fault || read.entries.size() != parsed.entries.size()) {
        std::abort();
    }
    const std::string& folder = fuzzing::scratch_folder();
    for (const package::entry& e : parsed.entries) {
        (void)package::parse_address(e.address);
        if (const std::optional<std::string> path = package::image_path(folder, e.name)) {
            // The folder itself (an empty name, ".") is refused later as no
            // regular file; anything else must lie inside it. The path comes
            // clean: no "." or ".." part can lead it back out.
            const std::string& clean = *path;
            if (clean != folder && !clean.starts_with(folder + '/')) {
                std::abort();  // an image outside the package's folder
            }
        }
    }
    return 0;
}
