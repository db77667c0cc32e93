/*
 * Tests the adjust tool's file helpers on files in temporary folders: the exact bytes the BMP
 * writer puts out and its refusal of sizes that do not fit its pixels, the check of a timing
 * file's length and 12-bit values, loading and saving the timing table, and finding timing
 * parameters by name. Loads and saves go through the shared adjust::timing_table, so the later
 * steps of one test depend on what its earlier steps put there.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <vector>

#include "capture/bmp.h"
#include "timing/timing.h"

namespace {

using adjust::timing_file_problem;

// A file that cannot be opened reads as empty bytes.
QByteArray read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT in a helper returns only from the helper, so a failed open lets the calling test go on
// with the file unwritten.
void write_all(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A 2 × 3 picture: rows of six bytes, top row first, no padding, each pixel
// blue, green, red as stored.
TEST(bmp_writer, small_picture_byte_for_byte)
{
    QTemporaryDir dir;
    const std::vector<std::uint8_t> pixels{
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06,  //
        0x11, 0x12, 0x13, 0x14, 0x15, 0x16,  //
        0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6,
    };
    const QString path = dir.filePath("small.bmp");
    // Two pixels wide and three high at three bytes a pixel: 18 bytes.
    ASSERT_TRUE(adjust::write_bmp(path, pixels, 2, 3));

    // Fields are little-endian; 0xFFFFFFFD is -3 in two's complement.
    const std::vector<std::uint8_t> header{
        'B',  'M',  72,   0,    0, 0,        // file size: 54 + 18
        0,    0,    0,    0,                 // reserved
        54,   0,    0,    0,                 // pixels start
        40,   0,    0,    0,                 // info header size
        2,    0,    0,    0,                 // width
        0xFD, 0xFF, 0xFF, 0xFF,              // height -3: top row first
        1,    0,    24,   0,                 // planes, bits per pixel
        0,    0,    0,    0,                 // no compression
        0,    0,    0,    0,                 // image size left to the reader
        0xC4, 0x0E, 0,    0,                 // 3780 pixels per metre
        0xC4, 0x0E, 0,    0,    0, 0, 0, 0,  // colours used
        0,    0,    0,    0,                 // colours important
    };
    std::vector<std::uint8_t> expected = header;
    expected.insert(expected.end(), pixels.begin(), pixels.end());
    const QByteArray written = read_all(path);
    EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), expected);
}

TEST(bmp_writer, pixels_that_do_not_match_the_size_write_nothing_and_keep_the_old_file)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.bmp");
    write_all(path, "earlier picture");
    // The 18 bytes fit only 2 × 3: 3 × 3 needs 27, 2 × 2 needs 12, and a zero or negative size
    // fits nothing.
    const std::vector<std::uint8_t> pixels(2 * 3 * 3, 0x7F);
    struct size_case {
        std::int32_t width, height;
    };
    for (const size_case& c : {size_case{3, 3}, size_case{2, 2}, size_case{0, 9}, size_case{-2, -3}}) {
        EXPECT_FALSE(adjust::write_bmp(path, pixels, c.width, c.height)) << c.width << " x " << c.height;
        EXPECT_EQ(read_all(path), QByteArray("earlier picture"));
    }
    // A missing folder fails the write; the listing after it shows that no attempt left a file
    // beside the original.
    EXPECT_FALSE(adjust::write_bmp(dir.filePath("no/such/folder/x.bmp"), pixels, 2, 3));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.bmp"});
}

TEST(timing_file_check, sizes_and_12_bit_ranges)
{
    struct bytes_case {
        const char* what;
        QByteArray bytes;
        timing_file_problem expected;
    };
    std::vector<bytes_case> cases{
        {"empty", QByteArray(), timing_file_problem::too_short},
        {"255 bytes", QByteArray(255, 0x00), timing_file_problem::too_short},
        {"256 zeros", QByteArray(256, 0x00), timing_file_problem::none},
        {"every byte 0x0F", QByteArray(256, 0x0F), timing_file_problem::none},
    };
    // Each 12-bit parameter's high byte is checked, and only those.
    for (const adjust::timing_parameter& p : adjust::timing_parameters) {
        // 0xFF low and 0x0F high make 0x0FFF, 4095, the highest 12-bit value, which passes; 0x10
        // as the high byte makes 4096, refused only for a 12-bit parameter.
        QByteArray at_limit(256, 0x00);
        at_limit[p.low_entry] = static_cast<char>(0xFF);
        at_limit[p.low_entry + 2] = 0x0F;
        QByteArray above(256, 0x00);
        above[p.low_entry + 2] = 0x10;
        cases.push_back({p.name, at_limit, timing_file_problem::none});
        cases.push_back({p.name, above, p.bits == 12 ? timing_file_problem::out_of_range : timing_file_problem::none});
    }
    QByteArray unchecked(256, 0x00);
    // Entries 70 to 255 hold 0xFF and the bytes still pass, so values there are not range-checked.
    for (int k = 70; k < 256; ++k) {
        unchecked[k] = static_cast<char>(0xFF);  // past the parameters
    }
    cases.push_back({"past the parameters", unchecked, timing_file_problem::none});
    for (const bytes_case& c : cases) {
        EXPECT_EQ(adjust::check_timing_bytes(c.bytes), c.expected) << c.what;
    }
}

TEST(timing_file_check, files_a_load_refuses_and_the_256_bytes_it_takes)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Distinct bytes at 0 and 256 of a 300-byte file show which bytes a load takes.
    QByteArray long_file(300, 0x03);
    long_file[0] = 0x44;
    long_file[256] = 0x77;
    write_all(dir.filePath("long.bin"), long_file);
    write_all(dir.filePath("short.bin"), QByteArray(255, 0x03));
    // At 257 bytes the length passes, so only the high byte at entry 4 makes this file refused.
    QByteArray high(257, 0x00);
    high[4] = 0x10;  // h2pos = 4096
    write_all(dir.filePath("high.bin"), high);

    struct file_case {
        QString path;
        timing_file_problem problem;
        files::open_failure open;
    };
    for (const file_case& c : {
             // A FIFO with no writer: refused at once instead of blocking the program.
             file_case{fifo, timing_file_problem::cannot_open, files::open_failure::not_regular},
             file_case{dir.path(), timing_file_problem::cannot_open, files::open_failure::not_regular},
             file_case{dir.filePath("missing.bin"), timing_file_problem::cannot_open, files::open_failure::missing},
             file_case{dir.filePath("short.bin"), timing_file_problem::too_short, files::open_failure::none},
             file_case{dir.filePath("high.bin"), timing_file_problem::out_of_range, files::open_failure::none},
             file_case{dir.filePath("long.bin"), timing_file_problem::none, files::open_failure::none},
         }) {
        const adjust::timing_file file = adjust::read_timing_file(c.path);
        EXPECT_EQ(file.problem, c.problem) << c.path.toStdString();
        EXPECT_EQ(file.open_failure, c.open) << c.path.toStdString();
        // The bytes are empty exactly when a problem is reported.
        EXPECT_EQ(file.bytes.isEmpty(), c.problem != timing_file_problem::none) << c.path.toStdString();
    }
    EXPECT_STREQ(adjust::describe(adjust::read_timing_file(fifo)), "not a regular file");

    // A load takes 256 bytes; entry 256 keeps what the table held.
    adjust::timing_table.fill(0);
    // Entry 256 lies past what a file fills; 0x11 there shows the load leaves it alone.
    adjust::timing_table[256] = 0x11;
    const adjust::timing_file good = adjust::read_timing_file(dir.filePath("long.bin"));
    ASSERT_EQ(good.bytes.size(), 256);
    // Only the first 256 of long.bin's bytes are taken, so its 0x77 at 256 never reaches the
    // table.
    adjust::take_timing_file(good);
    EXPECT_EQ(adjust::timing_table[0], 0x44);
    EXPECT_TRUE(std::all_of(adjust::timing_table.begin() + 1, adjust::timing_table.begin() + 256,
                            [](std::uint8_t v) { return v == 0x03; }));
    EXPECT_EQ(adjust::timing_table[256], 0x11);
    // A refused file changes nothing.
    const auto before = adjust::timing_table;
    // high.bin comes back out_of_range with no bytes, and taking it leaves the table as before.
    adjust::take_timing_file(adjust::read_timing_file(dir.filePath("high.bin")));
    EXPECT_EQ(adjust::timing_table, before);

    // A save writes the whole table, 257 bytes, over what was there.
    write_all(dir.filePath("saved.bin"), QByteArray(1000, 'x'));
    // The 1000-byte file must shrink to the table's 257 bytes, so a save truncates rather than
    // writing over only the start.
    ASSERT_TRUE(adjust::write_timing_file(dir.filePath("saved.bin")));
    const QByteArray saved = read_all(dir.filePath("saved.bin"));
    ASSERT_EQ(saved.size(), 257);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), reinterpret_cast<const std::uint8_t*>(saved.data())));
    EXPECT_FALSE(adjust::write_timing_file(dir.filePath("no/such/folder/x.bin")));
}

TEST(timing_parameters, found_by_name_with_their_ranges)
{
    struct name_case {
        const char* name;
        std::optional<std::size_t> index;
        int maximum;
    };
    // Lookup is exact: a space for the underscore, upper case or an empty name finds nothing. The
    // 12-bit h2pos and pv1size top out at 4095, clamp_width and hsw at 255.
    for (const name_case& c :
         {name_case{"h2pos", 0, 4095}, name_case{"clamp_width", 5, 255}, name_case{"pv1size", 13, 4095},
          name_case{"hsw", 8, 255}, name_case{"clamp width", std::nullopt, 0}, name_case{"H2POS", std::nullopt, 0},
          name_case{"", std::nullopt, 0}}) {
        const auto index = adjust::timing_parameter_index(c.name);
        EXPECT_EQ(index, c.index) << c.name;
        if (index) {
            // Only found parameters are asked for their maximum, so the zero given with each
            // unfound name is never compared.
            EXPECT_EQ(adjust::timing_maximum(adjust::timing_parameters[*index]), c.maximum) << c.name;
        }
    }
}

}  // namespace
