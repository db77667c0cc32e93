#include <QFile>

#include <algorithm>
#include <string_view>

#include "files/input_file.h"
#include "flash/flash.h"
#include "numbers/number.h"

namespace flash {

namespace {

// Records at or above this load offset are not taken.
constexpr int offset_limit = 0x7D80;

constexpr numbers::rules two_hex_digits{.written = numbers::form::bare_hex, .max = 0xFF, .digits = 2};

int byte_at(const QByteArray& line, qsizetype i)
{
    return static_cast<int>(*numbers::read(std::string_view(line.constData() + i, 2), two_hex_digits));
}

// A record: ":" LL AAAA TT data CC, hexadecimal digits only, LL data bytes,
// and all bytes summing to 0 modulo 256.
bool well_formed(const QByteArray& line)
{
    if (line.size() < 11 || line[0] != ':' || (line.size() - 1) % 2 != 0) {
        return false;
    }
    if (!std::all_of(line.begin() + 1, line.end(), [](char c) { return numbers::hex_digit(c) >= 0; })) {
        return false;
    }
    if (line.size() != 11 + 2 * byte_at(line, 1)) {
        return false;
    }
    int sum = 0;
    for (qsizetype i = 1; i < line.size(); i += 2) {
        sum += byte_at(line, i);
    }
    return sum % 256 == 0;
}

// Longer than any record can be (255 data bytes); a longer line is not HEX.
constexpr qint64 line_limit = 1 + 2 * (4 + 255 + 1) + 2;

// Takes a record into image: only the records between the first and the
// second ":02" line are taken, placed by their 16-bit load offset alone.
void take_record(const QByteArray& line, int& section, bool take_14_byte_records,
                 std::array<std::uint8_t, image_buffer_size>& image)
{
    const QByteArray kind = line.left(3);
    if (kind == ":02") {
        ++section;
    }
    const bool accepted = kind == ":10" || (take_14_byte_records && kind == ":0E");
    int offset = byte_at(line, 3) * 256 + byte_at(line, 5);
    if (!accepted || offset >= offset_limit || section != 1) {
        return;
    }
    const qsizetype n = line.size() - 9;  // data and checksum digits
    for (qsizetype p = 0; p < n - 2; p += 2) {
        image[static_cast<std::size_t>(offset++)] = static_cast<std::uint8_t>(byte_at(line, 9 + p));
    }
}

}  // namespace

// Reads the file a line at a time.
file_fault load_hex(const QString& path, bool short_image, std::array<std::uint8_t, image_buffer_size>& image)
{
    QFile file;
    if (const files::open_failure opened = files::open_regular_file(file, path, hex_file_limit);
        opened != files::open_failure::none) {
        return fault_of(opened);
    }
    // Every image starts from zeros, never from the bytes of an earlier one.
    std::array<std::uint8_t, image_buffer_size> loaded{};
    int section = 0;
    std::array<char, line_limit + 2> buffer{};
    while (!file.atEnd()) {
        const qint64 got = file.readLine(buffer.data(), buffer.size());
        if (got < 0 || file.error() != QFileDevice::NoError) {
            return file_fault::unreadable;
        }
        QByteArray line(buffer.data(), got);
        if (!line.endsWith('\n') && !file.atEnd()) {
            return file_fault::malformed;  // a line longer than any record
        }
        while (line.endsWith('\n') || line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.trimmed().isEmpty()) {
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

outcome load_and_download(reporter& r, const QString& path, bool short_image)
{
    if (!path.isEmpty()) {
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

outcome hex_f(reporter& r, const QString& path)
{
    return load_and_download(r, path, false);
}

outcome hex_f_short(reporter& r, const QString& path)
{
    return load_and_download(r, path, true);
}

}  // namespace flash
