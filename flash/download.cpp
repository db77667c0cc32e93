/*
 * Writes a file, or the in-memory image, into the unit's flash and checks it by comparing 16-bit
 * byte sums. download_f opens the file, erases the planned region and streams the file eight bytes
 * at a time through write_region, using file_pass and next_group. It then reopens the file, sums
 * it the same way and compares that sum with the unit's in verify. The start address comes from
 * the shared flash_address; bindownload and bindownload_short send image_buffer instead. Outcomes
 * built by refuse, lost and verify are also passed to reporter::finished.
 */
#include <algorithm>
#include <vector>

#include "devicelink/link.h"
#include "devicelink/tick_clock.h"
#include "files/input_file.h"
#include "flash/flash.h"

namespace flash {

// The flash address read by every download here; load_command_file sets it before calling
// download_f.
std::int32_t flash_address = 0;
// Holds the image that bindownload and bindownload_short send; image_download reads it from offset
// 0 in groups of eight.
std::array<std::uint8_t, image_buffer_size> image_buffer{};

void reporter::stage(flash::stage, const std::string&) {}
void reporter::frame(std::uint32_t) {}
void reporter::progress(std::uint32_t, std::uint32_t) {}
// The one default that does something: it lets pending events run while a download is under way.
void reporter::pump()
{
    devicelink::pump_events();
}
void reporter::finished(const outcome&) {}

namespace {

constexpr std::int64_t chunk_size = 0x10000;

outcome refuse(reporter& r, file_fault cause)
{
    const outcome result{false, 0, 0, failure::file, cause};
    r.finished(result);
    return result;
}

outcome lost(reporter& r, std::uint16_t file_sum = 0)
{
    // A file sum already taken is kept in the outcome, so it can still be shown.
    const outcome result{false, 0, file_sum, failure::lost_unit, file_fault::none};
    r.finished(result);
    return result;
}

std::uint32_t limited_length(const files::input_file& file)
{
    // A size that cannot be told is no bytes to send.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(file.size(), 0, file_length_limit));
}

outcome verify(reporter& r, const devicelink::loss_watch& watch, std::optional<std::uint16_t> unit_sum,
               std::uint16_t file_sum)
{
    // Checked first, so a lost unit is reported as lost whatever the sums say.
    if (watch.lost()) {
        return lost(r, file_sum);
    }
    outcome result{false, unit_sum.value_or(0), file_sum, failure::none, file_fault::none};
    // No sum from the unit means not_ready. A unit sum of 0x1A2B against a file sum of 0x1A2B is
    // ok; against 0x1A2C it is a mismatch.
    if (!unit_sum) {
        result.kind = failure::not_ready;
    } else if (*unit_sum != file_sum) {
        result.kind = failure::mismatch;
    } else {
        result.ok = true;
    }
    r.finished(result);
    r.pump();
    return result;
}

// One pass over the first `length` bytes of a file, eight at a time, read from
// disk in chunks. Bytes past the end of the file (the last group of a file
// whose length is not a multiple of 8) are 0x00.
struct file_pass {
    files::input_file& file;
    std::uint32_t length;
    // One 64 KiB chunk. filled counts the bytes the last read put into it, and used counts the
    // bytes handed out since.
    std::vector<std::uint8_t> chunk = std::vector<std::uint8_t>(chunk_size);
    std::uint32_t position = 0;  // bytes of the file taken so far
    std::int64_t filled = 0;
    std::int64_t used = 0;
};

bool next_group(file_pass& p, std::span<std::uint8_t, 8> out)
{
    for (std::uint8_t& b : out) {
        if (p.position >= p.length) {
            b = 0x00;
            continue;
        }
        if (p.used == p.filled) {
            // Never asks for more than what is left of length. A 20-byte file is read once for 20
            // bytes, and its third group is padded with four zeros.
            const std::int64_t wanted = std::min<std::int64_t>(chunk_size, p.length - p.position);
            p.filled = p.file.read(std::span(p.chunk).first(static_cast<std::size_t>(wanted)));
            p.used = 0;
            // 0 means the file ended before length bytes, and -1 is an error; either one fails the
            // group.
            if (p.filled <= 0) {
                p.filled = 0;
                return false;  // the file shrank or could not be read
            }
        }
        b = p.chunk[static_cast<std::size_t>(p.used++)];
        ++p.position;
    }
    return true;
}

outcome image_download(reporter& r, const std::string& path, std::uint32_t length)
{
    const devicelink::loss_watch watch;
    const auto address = static_cast<std::uint32_t>(flash_address);
    std::uint32_t sum = 0;
    // The callback reports the erased_block stage to r; a false result from erase_region is
    // reported as a lost unit.
    if (!erase_region(address, length, [&] { r.stage(stage::erased_block, path); })) {
        return lost(r);
    }
    r.stage(stage::downloading, path);
    r.pump();
    int progress = 0;
    const bool sent = write_region(address, length, [&](std::uint32_t n, std::span<std::uint8_t, 8> bytes) {
        std::copy_n(image_buffer.begin() + n, 8, bytes.begin());
        for (std::uint8_t b : bytes) {
            sum += b;
        }
        // Progress and event pumping happen every 16 groups (128 bytes), whereas download_f pumps
        // after every group.
        if (++progress == 16) {
            r.progress(n, length);
            progress = 0;
            r.pump();
        }
        return true;
    });
    // Only the low 16 bits of the running byte sum count: a total of 0x12345 gives 0x2345.
    const auto file_sum = static_cast<std::uint16_t>(sum & 0xFFFF);
    if (!sent) {
        return lost(r, file_sum);
    }
    r.stage(stage::download_end, path);
    const std::optional<std::uint16_t> unit_sum = read_checksum(address, length);
    return verify(r, watch, unit_sum, file_sum);
}

}  // namespace

outcome download_f(reporter& r, const std::string& path)
{
    if (path.empty()) {
        return {false, 0, 0, failure::file, file_fault::missing};
    }
    const devicelink::loss_watch watch;
    const auto address = static_cast<std::uint32_t>(flash_address);

    files::input_file file;
    if (const file_fault opened = files::open_regular_file(file, path); opened != file_fault::none) {
        return refuse(r, opened);
    }
    // A size above file_length_limit is cut to it, and -1 becomes 0, which is refused as empty.
    std::uint32_t file_length = limited_length(file);
    if (file_length == 0) {
        return refuse(r, file_fault::empty);
    }
    // The region written is plan_region's length for the file; bytes past the file's end are sent
    // as zeros by next_group.
    std::uint32_t length = plan_region(address, file_length).length;

    if (!erase_region(address, length, [&] { r.stage(stage::erased_block, path); })) {
        return lost(r);
    }
    r.stage(stage::downloading, path);
    r.pump();

    file_pass sending{file, file_length};
    int progress = 0;
    const bool sent = write_region(address, length, [&](std::uint32_t n, std::span<std::uint8_t, 8> bytes) {
        // Returning false stops write_region; this case is reported below as a changed file.
        if (!next_group(sending, bytes)) {
            return false;
        }
        r.frame(n);
        if (++progress == 16) {
            r.progress(n, length);
            progress = 0;
        }
        r.pump();
        return true;
    });
    file.close();
    // Loss is checked before sent, so a transfer stopped by a lost unit is not blamed on the file.
    if (watch.lost()) {
        return lost(r);
    }
    if (!sent) {
        return refuse(r, file_fault::changed);
    }
    r.stage(stage::download_end, path);

    // The sum is taken from a second reading, so it describes the file as it
    // is on disk when the check starts.
    files::input_file again;
    // Reopened with the same checks, so a file that is now missing or unreadable is refused with
    // that fault.
    if (const file_fault opened = files::open_regular_file(again, path); opened != file_fault::none) {
        return refuse(r, opened);
    }
    file_length = limited_length(again);
    r.stage(stage::checksum_start, path);
    r.pump();
    // Length and region come from the new size, so a file that grew or shrank is summed as it is
    // now.
    length = plan_region(address, file_length).length;
    file_pass summing{again, file_length};
    std::uint32_t sum = 0;
    std::array<std::uint8_t, 8> group{};
    // The zero padding adds nothing to the sum, so summing the whole region equals summing the
    // file's own bytes.
    for (std::uint32_t n = 0; n < length; n += 8) {
        if (!next_group(summing, group)) {
            return refuse(r, file_fault::changed);
        }
        for (std::uint8_t b : group) {
            sum += b;
        }
    }
    again.close();

    // The unit is asked for its sum over file_length bytes from address.
    const std::optional<std::uint16_t> unit_sum = read_checksum(address, file_length);
    return verify(r, watch, unit_sum, static_cast<std::uint16_t>(sum & 0xFFFF));
}

outcome bindownload(reporter& r, const std::string& path)
{
    return image_download(r, path, image_length);
}

outcome bindownload_short(reporter& r, const std::string& path)
{
    return image_download(r, path, short_image_length);
}

}  // namespace flash
