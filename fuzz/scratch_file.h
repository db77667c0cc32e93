// The targets whose reader takes a path: each input is written to one file
// in a private folder of the process, which the reader then opens as a user's
// file would be opened.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing {

inline const std::string& scratch_folder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zova-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        // As the readers see it, with no symbolic link on the way.
        char* real = ::realpath(pattern.c_str(), nullptr);
        if (real == nullptr) {
            std::perror("realpath");
            std::abort();
        }
        std::string canonical(real);
        std::free(real);
        return canonical;
    }();
    return folder;
}

// Replaces the scratch file's content with data; returns its path.
inline std::string scratch_file(const std::uint8_t* data, std::size_t size, const char* name = "input")
{
    const std::string path = scratch_folder() + '/' + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror("scratch file");
        std::abort();
    }
    return path;
}

}  // namespace fuzzing
