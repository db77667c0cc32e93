/*
 * Checks a command file before anything is sent, then loads it through download_f.
 * check_command_file opens the file and takes its size. It refuses a file that is empty, one that
 * looks like Intel HEX unless raw is set, or one whose written and erased range overlaps a
 * firmware area unless overwrite_firmware is set. reaches_firmware widens the written range to the
 * whole blocks and sectors that plan_region plans.
 */
#include "flash/command_file.h"

#include <algorithm>

#include "devicelink/texts.h"

namespace flash {

namespace {

// The start of the piece of flash that an erase of size at address clears,
// as the unit takes it.
std::uint32_t piece_start(std::uint32_t address, std::uint32_t size)
{
    // Clears the low bits, which gives the piece start only when size is a power of two: 0xE8123
    // with size 0x1000 gives 0xE8000.
    return address & ~(size - 1);
}

}  // namespace

bool reaches_firmware(std::uint32_t address, std::uint32_t bytes)
{
    const region_plan plan = plan_region(address, bytes);
    // Nothing planned means nothing is written or erased.
    if (plan.length == 0) {
        return false;
    }
    // The blocks come first, then the sectors, each erased whole.
    std::uint64_t first = address;
    // Kept in 64 bits so that an end at or past 4 GiB does not wrap.
    std::uint64_t end = std::uint64_t{address} + plan.length;
    if (plan.blocks > 0) {
        // The blocks start at address. The range is widened to run from the start of the first
        // block's piece to the end of the last one's.
        first = std::min<std::uint64_t>(first, piece_start(address, block_size));
        const std::uint32_t last_block = address + (plan.blocks - 1) * block_size;
        end = std::max<std::uint64_t>(end, std::uint64_t{piece_start(last_block, block_size)} + block_size);
    }
    if (plan.sectors > 0) {
        // The sectors follow the blocks and widen the range the same way.
        const std::uint32_t sectors_from = address + plan.blocks * block_size;
        first = std::min<std::uint64_t>(first, piece_start(sectors_from, sector_size));
        const std::uint32_t last_sector = sectors_from + (plan.sectors - 1) * sector_size;
        end = std::max<std::uint64_t>(end, std::uint64_t{piece_start(last_sector, sector_size)} + sector_size);
    }
    // Half-open overlap test: a range that ends exactly at an area's first byte does not reach it.
    return std::any_of(std::begin(firmware_areas), std::end(firmware_areas),
                       [&](const flash_area& a) { return first < a.end && a.first < end; });
}

command_file_check check_command_file(const std::string& path, bool raw, std::uint32_t address, bool overwrite_firmware)
{
    command_file_check check;
    files::input_file file;
    check.fault = files::open_regular_file(file, path);
    if (check.fault != files::file_fault::none) {
        check.refusal = command_file_refusal::cannot_open;
        return check;
    }
    // A size that cannot be told (-1) clamps to 0 and is refused as empty. A larger size is cut to
    // file_length_limit before the firmware check.
    check.length = static_cast<std::uint32_t>(std::clamp<std::int64_t>(file.size(), 0, file_length_limit));
    if (check.length == 0) {
        check.refusal = command_file_refusal::empty;
        check.fault = files::file_fault::empty;
    } else if (!raw && looks_like_intel_hex(file)) {
        check.refusal = command_file_refusal::intel_hex;
    } else if (!overwrite_firmware && reaches_firmware(address, check.length)) {
        check.refusal = command_file_refusal::firmware;
    }
    return check;
}

outcome load_command_file(reporter& r, const std::string& path, std::uint32_t address)
{
    // download_f takes its address from this shared variable, so it must be set first.
    flash_address = static_cast<std::int32_t>(address);
    return download_f(r, path);
}

const char* command_file_refusal_text(command_file_refusal refusal)
{
    switch (refusal) {
    case command_file_refusal::intel_hex:
        return QT_TRANSLATE_NOOP("vsadjust", "Intel HEX形式のファイルです。何も書き込んでいません。");
    case command_file_refusal::empty:
        return QT_TRANSLATE_NOOP("vsadjust", "ファイルが空です。何も書き込んでいません。");
    case command_file_refusal::firmware:
        return QT_TRANSLATE_NOOP(
            "vsadjust",
            "ファイルが64KiB（65536バイト）を超えています。0xF8000のファームウェアを上書きするため、"
            "何も書き込んでいません。");
    case command_file_refusal::none:
    case command_file_refusal::cannot_open:
        break;
    }
    // nullptr: the caller shows no text of its own for none and cannot_open.
    return nullptr;
}

}  // namespace flash
