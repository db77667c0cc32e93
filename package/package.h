// Update packages without a window: reading a "*.z3b" package, where its
// images lie, and the update sequence that vsupdate and zova3 both run.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "flash/flash.h"

namespace update {

// A package is a short list of file names; anything larger is not one.
inline constexpr std::int64_t package_size_limit = 1024 * 1024;

struct entry {
    QString kind;
    QString name;     // the image's file name, relative to the package's folder
    QString address;  // as written in the package
};

enum class package_fault {
    none,
    missing,
    not_regular,
    too_large,           // over package_size_limit; refused before reading
    unreadable,
    not_text,            // a NUL byte, or neither UTF-8 nor Shift-JIS
    unterminated_quote,  // a quoted field without its closing quote
};

struct package {
    package_fault fault = package_fault::none;
    std::vector<entry> entries;  // complete entries only; an incomplete last one is dropped
};

// Reads the package at path: a regular file of at most package_size_limit bytes.
package read_package(const QString& path);
// The same checks on a package's bytes.
package parse_package(const QByteArray& content);

// The fields of a package: separated by commas or line ends, blanks before a
// field skipped, double quotes around a field not part of it. Nothing when a
// quoted field has no closing quote.
std::optional<QStringList> package_fields(const QString& text);

// A package's address field read as a number: blanks skipped, a decimal
// number with sign and fraction, or "&H" and hexadecimal digits (unsigned);
// the reading stops at the first character that does not continue the
// number, and no number at all is 0. Rounded to an integer.
std::int64_t parse_address(const QString& field);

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
};

enum class package_result {
    done,          // every entry ran and succeeded
    entry_failed,  // the sequence stopped at the first entry that failed
    unreadable,    // the package itself was refused; nothing was sent
};

struct package_outcome {
    package_result result = package_result::done;
    package_fault fault = package_fault::none;  // for unreadable
    flash::outcome failed;                      // for entry_failed: the failing entry's outcome
};

// Runs the package at path: every entry in order, stopping at the first that
// fails. The images are looked for in the package's folder.
package_outcome run_package(const QString& path, package_reporter& r);

}  // namespace update
