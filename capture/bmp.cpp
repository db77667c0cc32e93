#include "capture/bmp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <random>
#include <vector>

namespace capture {

namespace {

constexpr std::size_t header_size = 54;
constexpr std::int32_t pixels_per_metre = 3780;  // 96 dots per inch

template <std::size_t N>
void put(std::array<std::uint8_t, header_size>& header, std::size_t at, std::int64_t value)
{
    for (std::size_t k = 0; k < N; ++k) {
        header[at + k] = static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) >> (8 * k)) & 0xFF);
    }
}

std::array<std::uint8_t, header_size> bmp_header(std::int32_t width, std::int32_t height)
{
    std::array<std::uint8_t, header_size> h{};
    h[0] = 'B';
    h[1] = 'M';
    put<4>(h, 2, header_size + static_cast<std::int64_t>(width) * height * 3);
    put<4>(h, 10, header_size);
    put<4>(h, 14, 40);
    put<4>(h, 18, width);
    put<4>(h, 22, -static_cast<std::int64_t>(height));  // negative: top row first
    put<2>(h, 26, 1);
    put<2>(h, 28, 24);
    put<4>(h, 38, pixels_per_metre);
    put<4>(h, 42, pixels_per_metre);
    return h;
}

}  // namespace

namespace {

// Where a save to path really lands: a link is followed to its target (an
// earlier picture reached through a link stays a link).
std::string final_path(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0) {
            break;
        }
        const std::string link(target.data(), static_cast<std::size_t>(n));
        const std::size_t slash = path.rfind('/');
        path = link.starts_with('/') || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    return path;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string bmp_file_name(const std::string& chosen)
{
    // Only a dot in the file's own name starts an extension; one in a folder
    // name must not send the picture to another folder.
    const std::size_t dot = chosen.rfind('.');
    const std::size_t slash = chosen.rfind('/');
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (extension ? chosen.substr(0, dot) : chosen) + ".bmp";
}

bool write_bmp(const std::string& path, std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height * 3 || path.empty()) {
        return false;
    }
    const std::string target = final_path(path);
    struct stat earlier {};
    const bool replaces = ::stat(target.c_str(), &earlier) == 0;
    // An earlier file that may not be written stays as it is.
    if (replaces && ::access(target.c_str(), W_OK) != 0) {
        return false;
    }
    // A new name beside the final one, so that the rename stays in one file system.
    std::random_device random;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target + "." + std::to_string(random() % 1000000);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    const auto header = bmp_header(width, height);
    const bool written = (!replaces || ::fchmod(fd, earlier.st_mode & 07777) == 0) &&
                         write_all(fd, header.data(), header.size()) && write_all(fd, pixels.data(), pixels.size()) &&
                         ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace capture
