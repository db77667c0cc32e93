/*
 * Keeps named timing profiles in one folder as pairs of files that share an encoded stem: a data
 * file of exactly timing_table_size bytes and a JSON side file with the shown name, note and input
 * counts. Listing walks the folder for side files, parses each one, checks that its name encodes
 * back to its own stem, and then checks the matching data file, sorting good and damaged profiles
 * apart. Save, remove and rename each lock the folder and then call an unlocked worker. Rename is
 * built from the save and remove workers, so those workers must never take the lock themselves.
 */
#include "timing/profiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "devicelink/trace/json_reader.h"
#include "devicelink/trace/json_writer.h"
#include "devicelink/trace/utf8.h"
#include "files/replace_file.h"

namespace timing {

namespace {

namespace fs = std::filesystem;

// Every stem starts with this; list_profiles skips files without it and decoded_stem refuses such
// stems.
constexpr std::string_view stem_prefix = "p-";
constexpr std::string_view data_suffix = ".bin";
constexpr std::string_view side_suffix = ".json";
// Encoded names longer than this are cut to cut_length and given a hash.
constexpr std::size_t longest_plain = 120;
// A cut stem keeps at most 100 encoded characters, then '~' and 16 hash digits, so it is at most 2
// + 100 + 1 + 16 = 119 characters long.
constexpr std::size_t cut_length = 100;
// A side file is a few lines; anything larger is not one.
constexpr std::uintmax_t largest_side_file = 64 * 1024;

// These bytes stay unchanged in a stem. Every other byte becomes %XX, including upper-case
// letters, '.', '%' and each byte of a multi-byte UTF-8 character.
bool kept_as_is(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Hashes the whole name for a cut stem. Each byte is XORed in and the running value is multiplied
// in wrapping 64-bit arithmetic, so the result depends on every byte and its order.
std::uint64_t fnv1a(std::string_view s)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

// Upper-case only, and hex_value accepts no other digits, so a stem written with lower-case hex
// digits does not decode.
constexpr char hex_digits[] = "0123456789ABCDEF";

int hex_value(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The name a stem was made from, when it was not cut: for naming a profile
// whose side file cannot be read.
std::optional<std::string> decoded_stem(std::string_view stem)
{
    if (!stem.starts_with(stem_prefix)) {
        return std::nullopt;
    }
    stem.remove_prefix(stem_prefix.size());
    std::string name;
    for (std::size_t i = 0; i < stem.size(); ++i) {
        if (stem[i] != '%') {
            // A cut stem contains '~', which kept_as_is refuses, so a cut stem gives nothing here.
            if (!kept_as_is(static_cast<unsigned char>(stem[i]))) {
                return std::nullopt;
            }
            name += stem[i];
            continue;
        }
        // A '%' needs two characters after it. For a stem ending in "%4", i + 2 equals the size
        // and the stem is refused.
        if (i + 2 >= stem.size()) {
            return std::nullopt;
        }
        const int high = hex_value(stem[i + 1]);
        const int low = hex_value(stem[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        name += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // The decoded bytes must still form a valid name, so a stem that decodes to a control
    // character or broken UTF-8 names nothing.
    return valid_profile_name(name) ? std::optional(name) : std::nullopt;
}

std::string path_in(const std::string& folder, std::string_view file)
{
    return (fs::path(folder) / fs::path(std::string(file))).string();
}

// A regular file's bytes, up to limit + 1 of them; nothing when it is not a
// regular file or cannot be read.
std::optional<std::string> read_regular(const std::string& path, std::uintmax_t limit)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes;
    // One byte more than the limit is requested so the caller can tell a file of exactly limit
    // bytes from a longer one.
    bytes.resize(static_cast<std::size_t>(limit) + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A short read sets eof and fail but not bad, so only a real read error gives nothing; gcount
    // then trims the buffer to the bytes that arrived.
    if (in.bad()) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// A reader sees the old file or the new one, never a part of either.
bool replace_file(const std::string& folder, const std::string& file, std::string_view bytes)
{
    return files::replace_file(path_in(folder, file),
                               std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Held while a profile's two files change, by every program that changes
// them: without it, two saves of one name at once could leave one's data with
// the other's note. The folder itself is locked, so nothing is left in it.
class folder_lock {
public:
    // When the folder cannot be opened, fd_ stays negative and the destructor closes nothing.
    explicit folder_lock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd_ >= 0) {
            // flock is retried only when a signal interrupts it. The lock ends when the destructor
            // closes the descriptor.
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    // Not copyable, so only one object ever closes the descriptor.
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;
    ~folder_lock()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

private:
    int fd_;
};

// Builds the side file by hand in a fixed key order, for example {"name": "x", "note": "",
// "input": {"h": 1913, "v": 1070}}. The input object is left out when the profile has no counts.
std::string side_file_text(const profile& p)
{
    std::string out = "{\"name\": ";
    devicelink::trace::append_json_string(out, p.name);
    out += ", \"note\": ";
    devicelink::trace::append_json_string(out, p.note);
    if (p.input) {
        out += ", \"input\": {\"h\": " + std::to_string(p.input->h) + ", \"v\": " + std::to_string(p.input->v) + "}";
    }
    out += "}\n";
    return out;
}

std::optional<std::int32_t> count_of(const devicelink::trace::json& j)
{
    // Only whole numbers from 0 to 0xFFFF pass: 1913 is taken, while 1913.5 and -1 give nothing.
    if (!j.is_number() || j.number < 0 || j.number > 0xFFFF || std::floor(j.number) != j.number) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(j.number);
}

// A side file's profile; nothing when it is not one, or names another stem.
std::optional<profile> read_side_file(const std::string& text, std::string_view stem)
{
    const std::optional<devicelink::trace::json> j = devicelink::trace::read_json(text);
    if (!j || !j->is_object() || !j->value("name").is_string()) {
        return std::nullopt;
    }
    profile p;
    p.name = j->value("name").string();
    // The name must encode back to the stem the file was found under. A side file copied to
    // another stem is therefore reported as damaged and not listed under a name whose files lie
    // elsewhere.
    if (!valid_profile_name(p.name) || profile_file_stem(p.name) != stem) {
        return std::nullopt;
    }
    // A note or input that is present must have the right type, or the whole file is refused. A
    // null one leaves the default.
    const devicelink::trace::json& note = j->value("note");
    if (note.is_string()) {
        p.note = note.string();
    } else if (note.kind != devicelink::trace::json::type::null) {
        return std::nullopt;
    }
    const devicelink::trace::json& input = j->value("input");
    if (input.is_object()) {
        const std::optional<std::int32_t> h = count_of(input.value("h"));
        const std::optional<std::int32_t> v = count_of(input.value("v"));
        if (!h || !v) {
            return std::nullopt;
        }
        p.input = picture_counts{*h, *v};
    } else if (input.kind != devicelink::trace::json::type::null) {
        return std::nullopt;
    }
    return p;
}

// The data file's bytes when they are a timing data file as a save writes it.
std::optional<std::array<std::uint8_t, timing_table_size>> read_data_file(const std::string& path)
{
    // Reads one byte beyond the table size, so a short file and a longer one both fail the
    // exact-size test.
    const std::optional<std::string> bytes = read_regular(path, timing_table_size);
    if (!bytes || bytes->size() != timing_table_size) {
        return std::nullopt;
    }
    std::array<std::uint8_t, timing_table_size> out{};
    std::transform(bytes->begin(), bytes->end(), out.begin(), [](char c) { return static_cast<std::uint8_t>(c); });
    // This is the same range check a load makes, so a 12-bit high byte above 15 marks the profile
    // damaged.
    if (check_timing_bytes(out) != timing_file_problem::none) {
        return std::nullopt;
    }
    return out;
}

// Only the side file is looked for. A profile whose data file is missing still exists here, and
// read_profile_data then reports it as damaged rather than missing.
bool exists_in(const std::string& folder, std::string_view name)
{
    std::error_code ec;
    return fs::exists(path_in(folder, profile_file_stem(name) + std::string(side_suffix)), ec);
}

}  // namespace

std::string default_profile_folder()
{
    const char* data_home = std::getenv("XDG_DATA_HOME");
    fs::path base;
    // A relative XDG_DATA_HOME is ignored. If HOME is unset too, base is the relative path
    // .local/share, so the result depends on the working directory.
    if (data_home != nullptr && data_home[0] == '/') {
        base = data_home;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home != nullptr ? home : "") / ".local" / "share";
    }
    return (base / "zova3" / "profiles").string();
}

// Example: "My TV" encodes as p-%4Dy%20%54%56, because 'y' is kept while M, the space, T and V are
// escaped.
std::string profile_file_stem(std::string_view name)
{
    std::string encoded;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (kept_as_is(c)) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += hex_digits[c >> 4];
            encoded += hex_digits[c & 0xF];
        }
    }
    // Only an encoding over 120 characters is cut. The hash covers the whole name, so two long
    // names that share their first 100 encoded characters still get different stems unless their
    // hashes collide.
    if (encoded.size() > longest_plain) {
        std::size_t cut = cut_length;
        // Never in the middle of a %XX.
        while (cut > 0 && (encoded[cut - 1] == '%' || (cut >= 2 && encoded[cut - 2] == '%'))) {
            // With cut = 100: if encoded[99] is '%', only '%' would be kept, and if encoded[98] is
            // '%', only '%X' would be kept. Each step back moves the cut to before that '%'.
            --cut;
        }
        encoded.resize(cut);
        const std::uint64_t h = fnv1a(name);
        encoded += '~';
        // Sixteen hex digits, most significant first.
        for (int shift = 60; shift >= 0; shift -= 4) {
            encoded += hex_digits[(h >> shift) & 0xF];
        }
    }
    return std::string(stem_prefix) + encoded;
}

bool valid_profile_name(std::string_view name)
{
    // The limit counts bytes, not characters: 1000 ASCII letters pass, but 334 three-byte
    // characters (1002 bytes) do not.
    if (name.empty() || name.size() > profile_name_limit) {
        return false;
    }
    for (std::string_view rest = name; !rest.empty();) {
        const auto c = static_cast<unsigned char>(rest.front());
        // Only the lead byte of each sequence is tested for controls; UTF-8 continuation bytes are
        // all 0x80 or above.
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
        const std::size_t n = devicelink::trace::utf8_sequence(rest);
        // A 0 from utf8_sequence refuses the name. Otherwise the loop skips the whole sequence it
        // measured.
        if (n == 0) {
            return false;
        }
        rest.remove_prefix(n);
    }
    return true;
}

profile_listing list_profiles(const std::string& folder)
{
    profile_listing listing;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A missing or unreadable folder gives an empty listing, not an error.
    if (ec) {
        return listing;
    }
    for (const fs::directory_entry& entry : it) {
        const std::string file = entry.path().filename().string();
        // Profiles are reached only through their side files, so a data file with no side file
        // never appears, not even as damaged.
        if (!file.starts_with(stem_prefix) || !file.ends_with(side_suffix)) {
            continue;
        }
        const std::string stem = file.substr(0, file.size() - side_suffix.size());
        const std::optional<std::string> text = read_regular(path_in(folder, file), largest_side_file);
        std::optional<profile> p;
        // A text longer than largest_side_file means the file exceeded the limit, so it counts as
        // damaged.
        if (text && text->size() <= largest_side_file) {
            p = read_side_file(*text, stem);
        }
        if (!p) {
            // The decoded stem names a damaged profile when the stem was not cut; otherwise the
            // side file's own name is used.
            listing.damaged.push_back({decoded_stem(stem).value_or(file), file});
            continue;
        }
        const std::string data_file = stem + std::string(data_suffix);
        // The side file was good, so the shown name is known and the data file is reported as the
        // wrong one.
        if (!read_data_file(path_in(folder, data_file))) {
            listing.damaged.push_back({p->name, data_file});
            continue;
        }
        listing.profiles.push_back(std::move(*p));
    }
    // Plain algorithms: the page's compiler has no ranges of these.
    std::sort(listing.profiles.begin(), listing.profiles.end(),
              [](const profile& a, const profile& b) { return a.name < b.name; });
    std::sort(listing.damaged.begin(), listing.damaged.end(),
              [](const damaged_profile& a, const damaged_profile& b) { return a.name < b.name; });
    return listing;
}

std::optional<profile> find_profile(const profile_listing& listing, std::string_view name)
{
    // Exact byte comparison. Damaged profiles are not searched, so a damaged name gives nothing.
    const auto it = std::find_if(listing.profiles.begin(), listing.profiles.end(),
                                 [&](const profile& p) { return p.name == name; });
    return it != listing.profiles.end() ? std::optional(*it) : std::nullopt;
}

profile_data read_profile_data(const std::string& folder, std::string_view name)
{
    profile_data data;
    // The side file is only checked for existence here, not parsed.
    if (!valid_profile_name(name) || !exists_in(folder, name)) {
        data.result = profile_result::no_such_profile;
        return data;
    }
    const auto bytes = read_data_file(path_in(folder, profile_file_stem(name) + std::string(data_suffix)));
    // On failure data.bytes stays all zeros, and only result tells the caller.
    if (!bytes) {
        data.result = profile_result::damaged;
        return data;
    }
    data.bytes = *bytes;
    return data;
}

timing_file profile_timing_file(const profile_data& data)
{
    return timing_file_from_bytes(data.bytes);
}

namespace {

profile_result save_unlocked(const std::string& folder, const profile& p, std::span<const std::uint8_t> data)
{
    // A note is held to a name's rules, but may be empty.
    if (!valid_profile_name(p.name) || (!p.note.empty() && !valid_profile_name(p.note))) {
        return profile_result::bad_name;
    }
    if (data.size() < timing_file_loaded_bytes || check_timing_bytes(data) != timing_file_problem::none) {
        return profile_result::damaged;
    }
    // The data file is always timing_table_size bytes. A shorter input is zero-padded, so a
    // timing_file_loaded_bytes save ends in a zero byte, and anything past the table is dropped.
    std::string bytes(timing_table_size, '\0');
    std::copy_n(data.begin(), std::min(data.size(), timing_table_size), bytes.begin());
    const std::string stem = profile_file_stem(p.name);
    // The data first: a side file always finds its data whole.
    if (!replace_file(folder, stem + std::string(data_suffix), bytes) ||
        !replace_file(folder, stem + std::string(side_suffix), side_file_text(p))) {
        return profile_result::cannot_write;
    }
    return profile_result::done;
}

profile_result remove_unlocked(const std::string& folder, std::string_view name)
{
    // A name whose side file exists is removed even when either of its files is damaged.
    if (!valid_profile_name(name) || !exists_in(folder, name)) {
        return profile_result::no_such_profile;
    }
    const std::string stem = profile_file_stem(name);
    // The side file first: without it the profile is gone from every list.
    if (::unlink(path_in(folder, stem + std::string(side_suffix)).c_str()) != 0) {
        return profile_result::cannot_write;
    }
    ::unlink(path_in(folder, stem + std::string(data_suffix)).c_str());
    return profile_result::done;
}

profile_result rename_unlocked(const std::string& folder, std::string_view old_name, std::string_view new_name)
{
    if (!valid_profile_name(new_name)) {
        return profile_result::bad_name;
    }
    // The listing is read under the lock so that the old profile's note and input carry over to
    // the new name.
    const profile_listing listing = list_profiles(folder);
    std::optional<profile> p = find_profile(listing, old_name);
    if (!p) {
        // A side file that exists but did not list as a good profile means the profile is damaged,
        // not missing.
        return exists_in(folder, old_name) ? profile_result::damaged : profile_result::no_such_profile;
    }
    // Checked only after the old profile is found, so an unknown name still gives no_such_profile.
    if (new_name == old_name) {
        return profile_result::done;
    }
    // Any side file under the new name, damaged or not, blocks the rename.
    if (exists_in(folder, new_name)) {
        return profile_result::exists;
    }
    const profile_data data = read_profile_data(folder, old_name);
    if (data.result != profile_result::done) {
        return data.result;
    }
    p->name = std::string(new_name);
    // The copy is saved before the old files go, so a failed save leaves the old profile whole. If
    // removal then fails, both names exist.
    if (const profile_result saved = save_unlocked(folder, *p, data.bytes); saved != profile_result::done) {
        return saved;
    }
    return remove_unlocked(folder, old_name);
}

}  // namespace

profile_result save_profile(const std::string& folder, const profile& p, std::span<const std::uint8_t> data)
{
    std::error_code ec;
    // Errors are ignored here: a folder that cannot be made shows up as cannot_write from the
    // writes. The folder must exist before it can be opened for the lock.
    fs::create_directories(folder, ec);
    const folder_lock lock(folder);
    return save_unlocked(folder, p, data);
}

profile_result remove_profile(const std::string& folder, std::string_view name)
{
    const folder_lock lock(folder);
    return remove_unlocked(folder, name);
}

profile_result rename_profile(const std::string& folder, std::string_view old_name, std::string_view new_name)
{
    // The lock covers the whole lookup, copy and removal.
    const folder_lock lock(folder);
    return rename_unlocked(folder, old_name, new_name);
}

std::vector<profile> matching_profiles(const profile_listing& listing, picture_counts input)
{
    std::vector<profile> out;
    std::copy_if(listing.profiles.begin(), listing.profiles.end(), std::back_inserter(out),
                 [&](const profile& p) { return p.input && *p.input == input; });
    return out;
}

}  // namespace timing
