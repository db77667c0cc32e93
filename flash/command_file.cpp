#include "flash/command_file.h"

namespace flash {

command_file_check check_command_file(const std::string& path, bool raw)
{
    command_file_check check;
    files::input_file file;
    check.fault = files::open_regular_file(file, path);
    if (check.fault != files::file_fault::none) {
        check.refusal = command_file_refusal::cannot_open;
    } else if (!raw && looks_like_intel_hex(file)) {
        check.refusal = command_file_refusal::intel_hex;
    }
    return check;
}

outcome load_command_file(reporter& r, const std::string& path, std::uint32_t address)
{
    flash_address = static_cast<std::int32_t>(address);
    return download_f(r, path);
}

}  // namespace flash
