/*
 * Reads a user's file through a raw descriptor that open_regular_file has checked to be a regular
 * file within a size limit. read_line scans a 64 KiB buffer that fill refills. read and read_up_to
 * first drain whatever that buffer still holds, then read straight from the descriptor, so line
 * reads and block reads can be mixed. A read error sets failed_; after that, reads give -1 or
 * nothing until close clears it. describe turns each file_fault into a translatable English cause.
 */
#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "devicelink/texts.h"

namespace files {

namespace {

// 64 KiB: the size of each refill of the line buffer, and the most that read_up_to grows its
// result by in one round.
constexpr std::size_t buffer_size = 0x10000;

// read(2) until count bytes came or the file ended.
std::int64_t read_fully(int fd, std::uint8_t* data, std::size_t count)
{
    std::size_t done = 0;
    // Loops because read(2) may return fewer bytes than asked. EINTR is retried; any other error
    // gives -1 even when some bytes came. A read of 0 stops early, so a short count means the file
    // ended.
    while (done < count) {
        const ssize_t got = ::read(fd, data + done, count - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

}  // namespace

// Goes through close(), which does nothing to a descriptor that was released or moved away (-1).
input_file::~input_file()
{
    close();
}

input_file::input_file(input_file&& other) noexcept
    : fd_(other.fd_), failed_(other.failed_), buffer_(std::move(other.buffer_)), used_(other.used_)
{
    // The moved-from file is left with no descriptor and no buffer, so its destructor closes
    // nothing.
    other.fd_ = -1;
    other.buffer_.clear();
    other.used_ = 0;
}

input_file& input_file::operator=(input_file&& other) noexcept
{
    if (this != &other) {
        // This file's own descriptor is closed first, so it is not leaked when other's is taken
        // over.
        close();
        fd_ = other.fd_;
        failed_ = other.failed_;
        buffer_ = std::move(other.buffer_);
        used_ = other.used_;
        other.fd_ = -1;
        other.buffer_.clear();
        other.used_ = 0;
    }
    return *this;
}

// The buffer goes with the descriptor. Bytes a line read had buffered are no longer delivered
// here, and the caller gets a descriptor already positioned after them.
int input_file::release()
{
    const int fd = fd_;
    fd_ = -1;
    buffer_.clear();
    used_ = 0;
    return fd;
}

void input_file::close()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    // Resetting failed_ lets a later open through this object start with no error.
    failed_ = false;
    buffer_.clear();
    used_ = 0;
}

std::int64_t input_file::size() const
{
    struct stat st {};
    // Asked of fstat each time, so the result follows the file as it grows or shrinks; -1 when
    // nothing is open.
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(st.st_size);
}

bool input_file::fill()
{
    // Reads only when every buffered byte has been taken (used_ equal to the size). An end of file
    // leaves the buffer empty and returns false without setting failed_; that is how at_end tells
    // the end from an error.
    if (used_ < buffer_.size()) {
        return true;
    }
    if (fd_ < 0 || failed_) {
        return false;
    }
    buffer_.resize(buffer_size);
    used_ = 0;
    const std::int64_t got = read_fully(fd_, buffer_.data(), buffer_.size());
    if (got < 0) {
        // Sticky: from now on read and fill stop at once, until close.
        failed_ = true;
        buffer_.clear();
        return false;
    }
    buffer_.resize(static_cast<std::size_t>(got));
    return got > 0;
}

std::int64_t input_file::read(std::span<std::uint8_t> bytes)
{
    if (fd_ < 0 || failed_) {
        return -1;
    }
    // What a line read left over comes first.
    const std::size_t buffered = std::min(bytes.size(), buffer_.size() - used_);
    std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(used_), buffered, bytes.begin());
    used_ += buffered;
    // When the buffer alone fills bytes (an empty span included), no system read is made.
    if (buffered == bytes.size()) {
        return static_cast<std::int64_t>(buffered);
    }
    // The rest goes straight into the caller's memory, bypassing the buffer.
    const std::int64_t got = read_fully(fd_, bytes.data() + buffered, bytes.size() - buffered);
    if (got < 0) {
        // Bytes already copied from the buffer are consumed even though -1 is returned.
        failed_ = true;
        return -1;
    }
    return static_cast<std::int64_t>(buffered) + got;
}

std::optional<std::vector<std::uint8_t>> input_file::read_up_to(std::int64_t limit)
{
    std::vector<std::uint8_t> content;
    // Grows content by one round at a time and trims it to what came; a short read ends the loop.
    // With limit 100000 and a 70000-byte file, round one wants 65536, round two wants 34464 but
    // gets 4464, and 70000 bytes are returned.
    while (static_cast<std::int64_t>(content.size()) < limit) {
        const std::size_t at = content.size();
        const auto wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(limit - static_cast<std::int64_t>(at), static_cast<std::int64_t>(buffer_size)));
        content.resize(at + wanted);
        const std::int64_t got = read(std::span(content).subspan(at));
        if (got < 0) {
            return std::nullopt;
        }
        content.resize(at + static_cast<std::size_t>(got));
        if (static_cast<std::size_t>(got) < wanted) {
            break;
        }
    }
    return content;
}

std::optional<std::string> input_file::read_line(std::size_t max_bytes)
{
    if (fd_ < 0) {
        return std::nullopt;
    }
    std::string line;
    while (line.size() < max_bytes) {
        if (!fill()) {
            // An end of file after some bytes returns the partial line without its '\n'. An error
            // returns nothing, even when bytes were gathered.
            if (failed_) {
                return std::nullopt;
            }
            break;
        }
        const auto from = buffer_.begin() + static_cast<std::ptrdiff_t>(used_);
        // The search is bounded by max_bytes, so a longer line is cut and continues in the next
        // call. With max_bytes 4, "abcdef\n" comes back as "abcd", then "ef\n".
        const auto room = static_cast<std::ptrdiff_t>(std::min(max_bytes - line.size(), buffer_.size() - used_));
        const auto end_of_line = std::find(from, from + room, std::uint8_t{'\n'});
        const bool whole = end_of_line != from + room;
        const auto to = whole ? end_of_line + 1 : from + room;
        line.append(from, to);
        used_ += static_cast<std::size_t>(to - from);
        if (whole) {
            break;
        }
    }
    return line;
}

bool input_file::at_end()
{
    // May read a chunk into the buffer; the read or read_line that follows takes those bytes
    // first.
    return !fill() && !failed_;
}

file_fault open_regular_file(input_file& file, const std::string& path, std::int64_t size_limit)
{
    // Whatever file held is closed first, so on any fault file is left closed.
    file.close();
    if (path.empty()) {
        return file_fault::missing;
    }
    // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR, where a component of the path is no directory, counts as missing like ENOENT;
        // every other error, a permission refusal among them, is unreadable.
        return errno == ENOENT || errno == ENOTDIR ? file_fault::missing : file_fault::unreadable;
    }
    struct stat st {};
    file_fault failure = file_fault::none;
    if (::fstat(fd, &st) != 0) {
        failure = file_fault::unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        failure = file_fault::not_regular;
    } else if (st.st_size > size_limit) {
        failure = file_fault::too_large;
    } else {
        // O_NONBLOCK was needed only for the open. It is cleared so that later reads of the
        // regular file block as usual.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            failure = file_fault::unreadable;
        }
    }
    if (failure != file_fault::none) {
        ::close(fd);
        return failure;
    }
    // The friend access sets the descriptor directly; failed_ is already false from the close
    // above.
    file.fd_ = fd;
    return file_fault::none;
}

const char* describe(file_fault fault)
{
    // Returns source texts marked with QT_TRANSLATE_NOOP for the caller to translate. The return
    // after the switch covers a value outside the enum.
    switch (fault) {
    case file_fault::none:
        return QT_TRANSLATE_NOOP("input files", "ok");
    case file_fault::missing:
        return QT_TRANSLATE_NOOP("input files", "no such file");
    case file_fault::not_regular:
        return QT_TRANSLATE_NOOP("input files", "not a regular file");
    case file_fault::too_large:
        return QT_TRANSLATE_NOOP("input files", "too large");
    case file_fault::unreadable:
        return QT_TRANSLATE_NOOP("input files", "cannot be read");
    case file_fault::empty:
        return QT_TRANSLATE_NOOP("input files", "empty");
    case file_fault::malformed:
        return QT_TRANSLATE_NOOP("input files", "not an Intel HEX file");
    case file_fault::changed:
        return QT_TRANSLATE_NOOP("input files", "changed while it was being written");
    }
    return QT_TRANSLATE_NOOP("input files", "cannot be read");
}

}  // namespace files
