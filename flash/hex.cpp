#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "files/input_file.h"
#include "flash/flash.h"
#include "numbers/number.h"

namespace flash {

namespace {

// Records at or above this load offset are not taken.
constexpr int offset_limit = 0x7D80;

constexpr numbers::rules two_hex_digits{.written = numbers::form::bare_hex, .max = 0xFF, .digits = 2};

int byte_at(std::string_view line, std::size_t i)
{
    return static_cast<int>(*numbers::read(line.substr(i, 2), two_hex_digits));
}

// A record's form: a colon, then five or more bytes as pairs of hexadecimal
// digits (":" LL AAAA TT data CC).
bool record_shaped(std::string_view line)
{
    if (line.size() < 11 || line[0] != ':' || (line.size() - 1) % 2 != 0) {
        return false;
    }
    return std::all_of(line.begin() + 1, line.end(), [](char c) { return numbers::hex_digit(c) >= 0; });
}

// A record: shaped as one, LL data bytes, and all bytes summing to 0 modulo 256.
bool well_formed(std::string_view line)
{
    if (!record_shaped(line)) {
        return false;
    }
    if (line.size() != static_cast<std::size_t>(11 + 2 * byte_at(line, 1))) {
        return false;
    }
    int sum = 0;
    for (std::size_t i = 1; i < line.size(); i += 2) {
        sum += byte_at(line, i);
    }
    return sum % 256 == 0;
}

bool blank(char c)
{
    return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos;
}

// Longer than any record can be (255 data bytes); a longer line is not HEX.
constexpr std::size_t line_limit = 1 + 2 * (4 + 255 + 1) + 2;

// Takes a record into image: only the records between the first and the
// second ":02" line are taken, placed by their 16-bit load offset alone.
void take_record(std::string_view line, int& section, bool take_14_byte_records,
                 std::array<std::uint8_t, image_buffer_size>& image)
{
    const std::string_view kind = line.substr(0, 3);
    if (kind == ":02") {
        ++section;
    }
    const bool accepted = kind == ":10" || (take_14_byte_records && kind == ":0E");
    int offset = byte_at(line, 3) * 256 + byte_at(line, 5);
    if (!accepted || offset >= offset_limit || section != 1) {
        return;
    }
    const std::size_t n = line.size() - 9;  // data and checksum digits
    for (std::size_t p = 0; p + 2 < n; p += 2) {
        image[static_cast<std::size_t>(offset++)] = static_cast<std::uint8_t>(byte_at(line, 9 + p));
    }
}

}  // namespace

// Reads the file a line at a time.
file_fault load_hex(const std::string& path, bool short_image, std::array<std::uint8_t, image_buffer_size>& image)
{
    files::input_file file;
    if (const file_fault opened = files::open_regular_file(file, path, hex_file_limit); opened != file_fault::none) {
        return opened;
    }
    // Every image starts from zeros, never from the bytes of an earlier one.
    std::array<std::uint8_t, image_buffer_size> loaded{};
    int section = 0;
    while (!file.at_end()) {
        const std::optional<std::string> read = file.read_line(line_limit + 1);
        if (!read) {
            return file_fault::unreadable;
        }
        std::string_view line = *read;
        if (!line.ends_with('\n') && !file.at_end()) {
            return file_fault::malformed;  // a line longer than any record
        }
        while (line.ends_with('\n') || line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (std::all_of(line.begin(), line.end(), blank)) {
            continue;
        }
        if (!well_formed(line)) {
            return file_fault::malformed;
        }
        take_record(line, section, short_image, loaded);
    }
    image = loaded;
    return file_fault::none;
}

namespace {

// Only the first line counts, and no record is longer than this.
constexpr std::size_t first_line_limit = 1024;

}  // namespace

bool looks_like_intel_hex(std::span<const std::uint8_t> first_bytes)
{
    std::string_view line(reinterpret_cast<const char*>(first_bytes.data()),
                          std::min(first_bytes.size(), first_line_limit));
    if (const std::size_t end = line.find('\n'); end != std::string_view::npos) {
        line = line.substr(0, end + 1);
    }
    while (!line.empty() && blank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && blank(line.back())) {
        line.remove_suffix(1);
    }
    return record_shaped(line);
}

bool looks_like_intel_hex(files::input_file& file)
{
    const std::optional<std::string> first = file.read_line(first_line_limit);
    if (!first) {
        return false;
    }
    return looks_like_intel_hex(std::span(reinterpret_cast<const std::uint8_t*>(first->data()), first->size()));
}

namespace {

outcome load_and_download(reporter& r, const std::string& path, bool short_image)
{
    if (!path.empty()) {
        if (const file_fault fault = load_hex(path, short_image, image_buffer); fault != file_fault::none) {
            const outcome result{false, 0, 0, failure::file, fault};
            r.finished(result);
            return result;
        }
    }
    if (short_image) {
        flash_address = short_image_address;
        return bindownload_short(r, path);
    }
    flash_address = image_address;
    return bindownload(r, path);
}

}  // namespace

outcome hex_f(reporter& r, const std::string& path)
{
    return load_and_download(r, path, false);
}

outcome hex_f_short(reporter& r, const std::string& path)
{
    return load_and_download(r, path, true);
}

}  // namespace flash
