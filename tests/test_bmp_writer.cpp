#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <vector>

#include "capture/bmp.h"
#include "files/qt/input_file.h"
#include "support/file_bytes.h"

namespace {

using testing_support::read_all;
using testing_support::write_all;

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
    ASSERT_TRUE(capture::write_bmp(files::encode_path(path), pixels, 2, 3));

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
    ASSERT_TRUE(write_all(path, "earlier picture"));
    const std::vector<std::uint8_t> pixels(2 * 3 * 3, 0x7F);
    struct size_case {
        std::int32_t width, height;
    };
    for (const size_case& c : {size_case{3, 3}, size_case{2, 2}, size_case{0, 9}, size_case{-2, -3}}) {
        EXPECT_FALSE(capture::write_bmp(files::encode_path(path), pixels, c.width, c.height))
            << c.width << " x " << c.height;
        EXPECT_EQ(read_all(path), QByteArray("earlier picture"));
    }
    EXPECT_FALSE(capture::write_bmp(files::encode_path(dir.filePath("no/such/folder/x.bmp")), pixels, 2, 3));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.bmp"});
}

// A save over an earlier picture keeps its permissions, and one through a
// link replaces the picture the link leads to, the link staying a link.
TEST(bmp_writer, replacing_keeps_permissions_and_links)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("target.bmp");
    ASSERT_TRUE(write_all(target, "earlier picture"));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const QString link = dir.filePath("link.bmp");
    ASSERT_EQ(::symlink("target.bmp", QFile::encodeName(link).constData()), 0);

    const std::vector<std::uint8_t> pixels(2 * 3 * 3, 0x7F);
    ASSERT_TRUE(capture::write_bmp(files::encode_path(link), pixels, 2, 3));
    EXPECT_EQ(read_all(target).size(), 54 + 18);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System), (QStringList{"link.bmp", "target.bmp"}));
}

TEST(bmp_writer, the_chosen_name_ends_in_bmp)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/home/a/capture.png", "/home/a/capture.bmp"},
        {"/home/a/capture", "/home/a/capture.bmp"},
        {"/home/a.b/capture", "/home/a.b/capture.bmp"},  // a dot in a folder's name is no extension
        {"/home/a/capture.bmp", "/home/a/capture.bmp"},
        {"/home/a/x.tar.gz", "/home/a/x.tar.bmp"},
        {"capture.", "capture.bmp"},
        {"", ".bmp"},
    };
    for (const auto& [chosen, expected] : cases) {
        EXPECT_EQ(capture::bmp_file_name(chosen), expected) << chosen;
    }
}

}  // namespace
