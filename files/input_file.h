// Opening the files a user hands the programs (images, HEX files, packages,
// timing data, command files). Only regular files are read: a FIFO, a device
// or a directory is refused before anything could block on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace files {

// Why a file a user named could not be used: the programs' one list of file
// faults. Opening gives the first five; the readers of a file's content add
// the rest, and keep what is wrong with one kind of file in results of their own.
enum class file_fault {
    none,
    missing,      // no such file
    not_regular,  // a FIFO, a device, a directory, a socket
    too_large,    // larger than the reader's limit; nothing was read
    unreadable,   // permission or another error of the system
    empty,        // nothing in it where something must be
    malformed,    // not Intel HEX, where an Intel HEX image must be
    changed,      // shrank or failed while it was being sent
};

// A file opened for reading; its descriptor is closed when it goes.
class input_file {
public:
    input_file() = default;
    ~input_file();
    input_file(input_file&& other) noexcept;
    input_file& operator=(input_file&& other) noexcept;
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    bool is_open() const { return fd_ >= 0; }
    // The descriptor, which the file keeps; release() hands it over instead.
    int descriptor() const { return fd_; }
    int release();
    void close();

    // The file's size now, -1 when it cannot be told.
    std::int64_t size() const;
    // Reads until bytes is full or the file ends: the count read, -1 on an error.
    std::int64_t read(std::span<std::uint8_t> bytes);
    // Everything up to limit bytes; nothing on an error.
    std::optional<std::vector<std::uint8_t>> read_up_to(std::int64_t limit);
    // The next line with its line end, at most max_bytes of it; empty at the
    // end of the file, nothing on an error.
    std::optional<std::string> read_line(std::size_t max_bytes);
    // Whether nothing more can be read; an error counts as more to read (the
    // read that follows reports it).
    bool at_end();

private:
    friend file_fault open_regular_file(input_file&, const std::string&, std::int64_t);
    // Fills the buffer when it is used up: false at the end or on an error.
    bool fill();

    int fd_ = -1;
    bool failed_ = false;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
};

// Opens path (a file name in the system's encoding) read-only into file when
// it is a regular file of at most size_limit bytes: none, or the fault found
// (missing, not_regular, too_large or unreadable). The check and the open are
// one step (the descriptor that was checked is the one read), so the file
// cannot be swapped in between.
file_fault open_regular_file(input_file& file, const std::string& path,
                             std::int64_t size_limit = std::numeric_limits<std::int64_t>::max());

// A short English cause, for messages that name the file ("not a regular
// file"), translated in context "input files": the words of every program for
// a file fault.
const char* describe(file_fault fault);

}  // namespace files
