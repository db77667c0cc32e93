/*
 * Tests the timing data file rules. check_timing_bytes and timing_file_from_bytes judge raw
 * content by length and by the high byte of each 12-bit parameter, and read_timing_file adds
 * refusals from the file system. A read gives a problem, an open failure and, only when the
 * problem is none, its bytes. take_timing_file copies a good file's 256 bytes into timing_table
 * and leaves the table alone for a refused one, while write_timing_file saves the whole 257-byte
 * table in place of a file. timing_parameter_index finds a parameter by exact name and
 * timing_maximum gives its top value.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "timing/timing.h"

namespace {

using testing_support::read_all;
using testing_support::write_all;

using timing::timing_file_problem;

// Views the array's bytes without copying, so the span is valid only while the QByteArray lives
// and is unchanged.
std::span<const std::uint8_t> bytes_of(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

std::string path_of(const QString& path)
{
    // encodeName gives the path in the file system's 8-bit encoding, so non-ASCII names survive
    // the trip to std::string.
    return QFile::encodeName(path).toStdString();
}

TEST(timing_file_check, sizes_and_12_bit_ranges)
{
    struct bytes_case {
        const char* what;
        QByteArray bytes;
        timing_file_problem expected;
    };
    // 255 bytes is the longest refused length; 256 is enough, and 0x0F is in range in every byte.
    std::vector<bytes_case> cases{
        {"empty", QByteArray(), timing_file_problem::too_short},
        {"255 bytes", QByteArray(255, 0x00), timing_file_problem::too_short},
        {"256 zeros", QByteArray(256, 0x00), timing_file_problem::none},
        {"every byte 0x0F", QByteArray(256, 0x0F), timing_file_problem::none},
    };
    // Each 12-bit parameter's high byte is checked, and only those.
    for (const timing::timing_parameter& p : timing::timing_parameters) {
        // Low byte 0xFF with high byte 0x0F makes 0x0FFF = 4095, the top of 12 bits, which must
        // pass.
        QByteArray at_limit(256, 0x00);
        at_limit[p.low_entry] = static_cast<char>(0xFF);
        at_limit[p.low_entry + 2] = 0x0F;
        // A high byte of 0x10 alone makes 4096: out of range for a 12-bit parameter, allowed for
        // any other.
        QByteArray above(256, 0x00);
        above[p.low_entry + 2] = 0x10;
        cases.push_back({p.name, at_limit, timing_file_problem::none});
        cases.push_back({p.name, above, p.bits == 12 ? timing_file_problem::out_of_range : timing_file_problem::none});
    }
    QByteArray unchecked(256, 0x00);
    // Entries from 70 up may hold anything, as no parameter is checked there.
    for (int k = 70; k < 256; ++k) {
        unchecked[k] = static_cast<char>(0xFF);  // past the parameters
    }
    cases.push_back({"past the parameters", unchecked, timing_file_problem::none});
    for (const bytes_case& c : cases) {
        EXPECT_EQ(timing::check_timing_bytes(bytes_of(c.bytes)), c.expected) << c.what;
        // Content from elsewhere than a path is checked alike.
        EXPECT_EQ(timing::timing_file_from_bytes(bytes_of(c.bytes)).problem, c.expected) << c.what;
    }
}

TEST(timing_file_check, files_a_load_refuses_and_the_256_bytes_it_takes)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    // The FIFO is never opened for writing, so a plain open for reading would wait forever for a
    // writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray long_file(300, 0x03);
    long_file[0] = 0x44;
    // A file longer than 256 bytes is accepted; bytes 0 and 256 are marked so the load below shows
    // which bytes it takes.
    long_file[256] = 0x77;
    ASSERT_TRUE(write_all(dir.filePath("long.bin"), long_file));
    ASSERT_TRUE(write_all(dir.filePath("short.bin"), QByteArray(255, 0x03)));
    QByteArray high(257, 0x00);
    high[4] = 0x10;  // h2pos = 4096
    ASSERT_TRUE(write_all(dir.filePath("high.bin"), high));

    struct file_case {
        QString path;
        timing_file_problem problem;
        files::file_fault open;
    };
    for (const file_case& c : {
             // A FIFO with no writer: refused at once instead of blocking the program.
             file_case{fifo, timing_file_problem::cannot_open, files::file_fault::not_regular},
             file_case{dir.path(), timing_file_problem::cannot_open, files::file_fault::not_regular},
             file_case{dir.filePath("missing.bin"), timing_file_problem::cannot_open, files::file_fault::missing},
             file_case{dir.filePath("short.bin"), timing_file_problem::too_short, files::file_fault::none},
             file_case{dir.filePath("high.bin"), timing_file_problem::out_of_range, files::file_fault::none},
             file_case{dir.filePath("long.bin"), timing_file_problem::none, files::file_fault::none},
         }) {
        const timing::timing_file file = timing::read_timing_file(path_of(c.path));
        EXPECT_EQ(file.problem, c.problem) << c.path.toStdString();
        EXPECT_EQ(file.open_failure, c.open) << c.path.toStdString();
        // Bytes are filled only when nothing is wrong; every refusal leaves them empty.
        EXPECT_EQ(file.bytes.empty(), c.problem != timing_file_problem::none) << c.path.toStdString();
    }
    EXPECT_STREQ(timing::describe(timing::read_timing_file(path_of(fifo))), "not a regular file");

    // A load takes 256 bytes; entry 256 keeps what the table held.
    timing::timing_table.fill(0);
    timing::timing_table[256] = 0x11;
    const timing::timing_file good = timing::read_timing_file(path_of(dir.filePath("long.bin")));
    ASSERT_EQ(good.bytes.size(), 256u);
    timing::take_timing_file(good);
    // Entry 0 gets the file's 0x44 and entries 1 to 255 its 0x03, while the file's 0x77 at 256 is
    // not taken.
    EXPECT_EQ(timing::timing_table[0], 0x44);
    EXPECT_TRUE(std::all_of(timing::timing_table.begin() + 1, timing::timing_table.begin() + 256,
                            [](std::uint8_t v) { return v == 0x03; }));
    EXPECT_EQ(timing::timing_table[256], 0x11);
    // A refused file changes nothing.
    const auto before = timing::timing_table;
    timing::take_timing_file(timing::read_timing_file(path_of(dir.filePath("high.bin"))));
    EXPECT_EQ(timing::timing_table, before);

    // A save writes the whole table, 257 bytes, over what was there.
    ASSERT_TRUE(write_all(dir.filePath("saved.bin"), QByteArray(1000, 'x')));
    // The 1000-byte file ends exactly 257 bytes long, so none of its old tail remains.
    ASSERT_TRUE(timing::write_timing_file(path_of(dir.filePath("saved.bin"))));
    const QByteArray saved = read_all(dir.filePath("saved.bin"));
    ASSERT_EQ(saved.size(), 257);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), reinterpret_cast<const std::uint8_t*>(saved.data())));
    // A failed save must not alter the table, which timing_file_content still reports as before.
    EXPECT_FALSE(timing::write_timing_file(path_of(dir.filePath("no/such/folder/x.bin"))));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), timing::timing_file_content().begin()));
}

TEST(timing_file_check, a_save_replaces_the_file_whole_keeping_its_permissions_and_links)
{
    QTemporaryDir dir;
    timing::timing_table.fill(0x5A);
    const QString kept = dir.filePath("kept.bin");
    ASSERT_TRUE(write_all(kept, QByteArray(3, 'x')));
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(kept, dir.filePath("link.bin")));

    // Saving through the link writes its target: the link stays a link and kept.bin takes 257
    // bytes of 0x5A while keeping its 0640 mode.
    ASSERT_TRUE(timing::write_timing_file(path_of(dir.filePath("link.bin"))));
    EXPECT_TRUE(QFileInfo(dir.filePath("link.bin")).isSymLink());
    const QByteArray saved = read_all(kept);
    ASSERT_EQ(saved.size(), 257);
    EXPECT_TRUE(std::all_of(saved.begin(), saved.end(), [](char c) { return c == 0x5A; }));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Nothing is left beside it: the save wrote one file and renamed it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size(), 2);
    // A folder is no file to save to.
    EXPECT_FALSE(timing::write_timing_file(path_of(dir.path())));
    // The refused save leaves no extra file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size(), 2);
}

TEST(timing_parameters, found_by_name_with_their_ranges)
{
    struct name_case {
        const char* name;
        std::optional<std::size_t> index;
        int maximum;
    };
    for (const name_case& c :
         {name_case{"h2pos", 0, 4095}, name_case{"clamp_width", 5, 255}, name_case{"pv1size", 13, 4095},
          name_case{"hsw", 8, 255}, name_case{"clamp width", std::nullopt, 0}, name_case{"H2POS", std::nullopt, 0},
          name_case{"", std::nullopt, 0}}) {
        // Lookup is by exact name: a blank for the underscore, a change of case or the empty name
        // finds nothing.
        const auto index = timing::timing_parameter_index(c.name);
        EXPECT_EQ(index, c.index) << c.name;
        if (index) {
            // Indexes 0 and 13 top out at 4095, indexes 5 and 8 at 255.
            EXPECT_EQ(timing::timing_maximum(timing::timing_parameters[*index]), c.maximum) << c.name;
        }
    }
}

}  // namespace
