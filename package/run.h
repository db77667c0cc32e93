// The update sequence that vsupdate and zova3 both run: a package's entries
// written in order, each image taken from the package's folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flash/flash.h"
#include "package/package.h"

namespace package {

// Where an entry's image lies: name taken inside folder (a backslash
// separates folders); file names in the system's encoding. Nothing when the name is absolute or its path leaves
// the folder, by ".." or by a symbolic link; a missing file inside the folder
// is a path (the flash procedure then reports it missing).
std::optional<std::string> image_path(const std::string& folder, std::string_view name);

// Why an entry was refused before its image was read.
enum class entry_refusal {
    outside_folder,
    bad_address,   // no number at all, or a binary image outside the unit's 24-bit flash
    unknown_kind,  // none of the five kinds: a line that shifts every later field looks like this
    incomplete,    // the last entry has one or two fields: the package is cut short or shifted
};

// The kinds that write an image, and which flash procedure writes it.
enum class routine { none, binary, hex, hex_write, hex_short };
routine routine_of(std::string_view kind);
// The procedure's own name ("download_f", "hex_f", "hex_f_short").
const char* routine_name(routine which);

// What the check saw of an image file, so that a file changed between the
// check and its turn is noticed.
struct file_stamp {
    std::int64_t size = -1;
    std::int64_t modified_ns = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    bool operator==(const file_stamp&) const = default;
};

// An entry that writes, as the check found it.
struct planned_entry {
    std::size_t position = 0;  // 1 for the package's first entry
    entry e;
    routine which = routine::none;
    std::string path;               // where its image lies
    std::uint32_t address = 0;      // the first byte erased and written
    std::uint32_t length = 0;       // bytes written, a multiple of 8
    std::uint32_t erased_end = 0;   // one past the last byte erased
    std::uint32_t image_bytes = 0;  // of the file (binary) or the memory image (HEX)
    file_stamp stamp;
};

// The first entry that would fail, and why: a refusal, or its file's fault.
struct entry_failure {
    std::size_t position = 0;
    entry e;
    std::optional<entry_refusal> refusal;
    flash::file_fault cause = flash::file_fault::none;
};

// A package checked whole, before anything is sent.
struct package_plan {
    package_fault fault = package_fault::none;  // the package itself refused
    std::vector<planned_entry> entries;         // the entries that write, in order
    std::optional<entry_failure> failure;       // the first entry that would fail
};

// Reads the package at path and checks every entry, in order, with the
// readers the flash procedures use: one of the five kinds, an address field
// that holds a number, its image inside the package's folder, a regular file
// within their size limits, a HEX image whole with good checksums, a binary
// image's address one whose image fits the flash. The fields must make whole
// entries, and an empty package is refused as nothing_to_write. Stops at the
// first entry that fails. A damaged package (one stray line shifts every
// later field) is so refused whole, instead of writing what happens to fit.
package_plan check_package(const std::string& path);

// What a plan costs on a full-speed link, one report each way per
// millisecond and the protocol's own waits.
struct plan_cost {
    std::uint64_t frames_out = 0;  // reports sent, the data frames among them
    std::uint64_t data_frames = 0;
    std::uint64_t frames_in = 0;  // reports read
    std::uint64_t ticks = 0;      // waits of the tick clock
    std::uint64_t milliseconds = 0;
};
plan_cost cost_of(const planned_entry& p);

// What an update tells the program that runs it, besides the flash
// procedures' own reports (which come through the flash::reporter part).
class package_reporter : public flash::reporter {
public:
    // The package was read; its entries are about to be written.
    virtual void writing();
    // An entry that writes an image starts (kinds that write nothing are not told).
    virtual void entry_started(const entry& e);
    // The check found an entry that would fail; nothing was sent.
    virtual void package_refused(const entry_failure& f);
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
    refused,       // an entry failed the check; nothing was sent
};

struct package_outcome {
    package_result result = package_result::done;
    package_fault fault = package_fault::none;  // for unreadable
    flash::outcome failed;                      // for entry_failed: the failing entry's outcome
    std::size_t entries_run = 0;                // entries that ran to their end (the failed one not counted)
    std::optional<entry_failure> refusal;       // for refused
};

// A package that stopped inside an entry: a failed verification, a lost unit,
// a file changed since the check. The entries before it are written and
// verified; the cut one's flash is erased or half written. Running the same
// package again rewrites every image, the cut one included.
struct cut_package {
    std::vector<planned_entry> completed;
    planned_entry cut;
};
// Nothing when the outcome is no failed entry.
std::optional<cut_package> cut_of(const package_plan& plan, const package_outcome& outcome);

// Runs the package at path: checks it whole first, and sends nothing when any
// entry would fail; then every entry in order, stopping at the first that
// fails (a mismatch, a lost unit, a file changed since the check). The images
// are looked for in the package's folder.
package_outcome run_package(const std::string& path, package_reporter& r);
// The same with a package already checked.
package_outcome run_plan(const package_plan& plan, package_reporter& r);

}  // namespace package
