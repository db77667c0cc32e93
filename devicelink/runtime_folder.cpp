#include "devicelink/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace devicelink {

namespace {

bool runtime_dir_set()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    return xdg != nullptr && xdg[0] != '\0';
}

}  // namespace

std::string virtual_unit_directory()
{
    if (runtime_dir_set()) {
        return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/zova3";
    }
    return "/tmp/zova3-" + std::to_string(::getuid());
}

bool virtual_unit_directory_trusted(const std::string& directory)
{
    struct stat st {};
    if (::lstat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    // Ours and closed to others, also under a runtime directory: the variable
    // may name any folder, and the unit's folder is made private in any case.
    return st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace devicelink
