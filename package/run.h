// The update sequence that vsupdate and zova3 both run: a package's entries
// written in order, each image taken from the package's folder.
#pragma once

#include <QString>

#include <optional>

#include "flash/flash.h"
#include "package/package.h"

namespace update {

// Where an entry's image lies: name taken inside folder (a backslash
// separates folders). Nothing when the name is absolute or its path leaves
// the folder, by ".." or by a symbolic link; a missing file inside the folder
// is a path (the flash procedure then reports it missing).
std::optional<QString> image_path(const QString& folder, const QString& name);

// Why an entry was refused before its image was read.
enum class entry_refusal {
    outside_folder,
    bad_address,  // a binary image's address outside the unit's 24-bit flash
};

// What an update tells the program that runs it, besides the flash
// procedures' own reports (which come through the flash::reporter part).
class package_reporter : public flash::reporter {
public:
    // The package was read; its entries are about to be written.
    virtual void writing();
    // An entry that writes an image starts (kinds that write nothing are not told).
    virtual void entry_started(const entry& e);
    // An entry refused before anything was read or sent.
    virtual void entry_refused(const entry& e, entry_refusal why);
    // The microcontroller's program was written and verified.
    virtual void microcontroller_image_written();
    // Asked before each entry after the first: false stops the package there,
    // between two images, never inside one.
    virtual bool go_on();
};

enum class package_result {
    done,          // every entry ran and succeeded
    entry_failed,  // the sequence stopped at the first entry that failed
    unreadable,    // the package itself was refused; nothing was sent
    stopped,       // the reporter asked to stop between two entries
};

struct package_outcome {
    package_result result = package_result::done;
    package_fault fault = package_fault::none;  // for unreadable
    flash::outcome failed;                      // for entry_failed: the failing entry's outcome
    std::size_t entries_run = 0;                // entries that ran to their end (the failed one not counted)
};

// Runs the package at path: every entry in order, stopping at the first that
// fails. The images are looked for in the package's folder.
package_outcome run_package(const QString& path, package_reporter& r);

}  // namespace update
