// Named timing profiles: a timing data file with the name its owner gave it, a
// note, and the input picture's size it was tuned for. They live in one folder
// the front end chooses; each is two files there, the data file exactly as a
// save writes it (so "Load" takes it) and a small JSON side file with the
// shown name. The file names come from the shown name but are safe on every
// system, whatever the owner typed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "timing/timing.h"

namespace timing {

// The input picture's counts as the unit reports them (pixels less 7, lines less 10).
struct picture_counts {
    std::int32_t h = 0;
    std::int32_t v = 0;
    bool operator==(const picture_counts&) const = default;
};

struct profile {
    std::string name = {};  // as typed, UTF-8
    std::string note = {};
    std::optional<picture_counts> input = std::nullopt;
};

// A profile that could not be read: the name it goes by (its shown name when
// that could be told, else its file name) and the file that is wrong.
struct damaged_profile {
    std::string name;
    std::string file;
};

struct profile_listing {
    std::vector<profile> profiles;  // by name, byte order of UTF-8
    std::vector<damaged_profile> damaged;
};

// The stem both files of a profile share: "p-", then the name's UTF-8 with
// every byte outside a-z 0-9 _ - as %XX; a long one is cut and ends in a hash
// of the whole name, so that it stays well under any file system's limit.
std::string profile_file_stem(std::string_view name);
// Whether a name can be a profile's: not empty, well-formed UTF-8, no control
// characters, at most profile_name_limit bytes.
inline constexpr std::size_t profile_name_limit = 1000;
bool valid_profile_name(std::string_view name);

// Where the desktop programs keep profiles: $XDG_DATA_HOME/zova3/profiles,
// or ~/.local/share/zova3/profiles when that is not set to an absolute path.
std::string default_profile_folder();

// Every profile of the folder (its path in the system's encoding); a folder
// that does not exist holds none.
profile_listing list_profiles(const std::string& folder);
// The profile of that name, if the folder holds it undamaged.
std::optional<profile> find_profile(const profile_listing& listing, std::string_view name);

enum class profile_result {
    done,
    no_such_profile,
    exists,        // another profile has the new name
    damaged,       // its data file is not a timing data file
    bad_name,      // not a valid_profile_name
    cannot_write,  // the folder or a file could not be written
};

// The profile's data: the 257 bytes of its data file, checked as a load checks a file.
struct profile_data {
    profile_result result = profile_result::done;
    std::array<std::uint8_t, timing_table_size> bytes{};
};
profile_data read_profile_data(const std::string& folder, std::string_view name);
// The data as a timing file for timing_image, take_timing_file and the loads.
timing_file profile_timing_file(const profile_data& data);

// Saves a profile: its data (a timing data file's bytes: 256 or more, the
// 257th kept when there is one) and its side file, each written to a
// temporary file in the folder and renamed, so that two programs saving at
// once each leave a whole profile. Replaces a profile of the same name; the
// folder is made when missing.
profile_result save_profile(const std::string& folder, const profile& p, std::span<const std::uint8_t> data);
profile_result remove_profile(const std::string& folder, std::string_view name);
profile_result rename_profile(const std::string& folder, std::string_view old_name, std::string_view new_name);

// The profiles tuned for an input of these counts.
std::vector<profile> matching_profiles(const profile_listing& listing, picture_counts input);

}  // namespace timing
