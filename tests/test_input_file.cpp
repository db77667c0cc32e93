#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <set>
#include <string_view>

#include "files/input_file.h"
#include "files/qt/input_file.h"
#include "flash/flash.h"

namespace {

using files::file_fault;

std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The plain reader and its QFile edge refuse alike.
TEST(InputFile, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString regular = dir.filePath("data.bin");
    {
        QFile f(regular);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("12345678");
    }
    ::symlink(QFile::encodeName(regular).constData(), QFile::encodeName(dir.filePath("link")).constData());

    struct row {
        QString path;
        std::int64_t limit;
        file_fault expected;
    };
    const row rows[] = {
        {fifo, 1 << 20, file_fault::not_regular},  // a FIFO with no writer: must not wait for one
        {dir.path(), 1 << 20, file_fault::not_regular},
        {"/dev/null", 1 << 20, file_fault::not_regular},
        {dir.filePath("missing"), 1 << 20, file_fault::missing},
        {QString(), 1 << 20, file_fault::missing},
        {regular, 7, file_fault::too_large},
        {regular, 8, file_fault::none},
        {dir.filePath("link"), 8, file_fault::none},  // a link to a regular file is that file
    };
    for (const row& r : rows) {
        files::input_file file;
        EXPECT_EQ(files::open_regular_file(file, files::encode_path(r.path), r.limit), r.expected)
            << r.path.toStdString();
        EXPECT_EQ(file.is_open(), r.expected == file_fault::none) << r.path.toStdString();

        QFile qfile;
        EXPECT_EQ(files::open_regular_file(qfile, r.path, r.limit), r.expected) << r.path.toStdString();
        EXPECT_EQ(qfile.isOpen(), r.expected == file_fault::none) << r.path.toStdString();
    }
}

TEST(InputFile, AnOpenedFileReadsNormally)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc\ndefghij\nk");
    }
    files::input_file file;
    ASSERT_EQ(files::open_regular_file(file, files::encode_path(path)), file_fault::none);
    EXPECT_EQ(file.size(), 13);
    EXPECT_EQ(file.read_line(100), "abc\n");
    // A line longer than the limit comes in pieces; a read takes up after a line.
    EXPECT_EQ(file.read_line(4), "defg");
    std::array<std::uint8_t, 3> three{};
    EXPECT_EQ(file.read(three), 3);
    EXPECT_EQ(std::string(three.begin(), three.end()), "hij");
    EXPECT_FALSE(file.at_end());
    EXPECT_EQ(file.read_up_to(100), (std::vector<std::uint8_t>{'\n', 'k'}));
    EXPECT_TRUE(file.at_end());
    EXPECT_EQ(file.read_line(100), "");

    QFile qfile;
    ASSERT_EQ(files::open_regular_file(qfile, path), file_fault::none);
    EXPECT_EQ(qfile.readLine(), QByteArray("abc\n"));
    EXPECT_EQ(qfile.readAll(), QByteArray("defghij\nk"));
}

TEST(InputFile, IntelHexIsKnownByAWholeFirstRecord)
{
    struct row {
        std::string_view first_bytes;
        bool hex;
    };
    const row rows[] = {
        {":10010000214601360121470136007EFE09D2190140\r\n:00000001FF\r\n", true},
        {"  :00000001FF  \n", true},  // blanks around the record
        {":00000001FF", true},        // the shortest record, no line end
        {":00000001F", false},        // an odd digit
        {":000000FF\n", false},       // too short for a record
        {":00000001FG\n", false},     // not a digit
        {"\n:00000001FF\n", false},   // only the first line counts
        {"COMMANDS\r\n:00000001FF\n", false},
        {"", false},
    };
    for (const row& r : rows) {
        EXPECT_EQ(flash::looks_like_intel_hex(bytes_of(r.first_bytes)), r.hex) << r.first_bytes;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("prog.hex");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(":00000001FF\r\n");
    }
    files::input_file file;
    ASSERT_EQ(files::open_regular_file(file, files::encode_path(path)), file_fault::none);
    EXPECT_TRUE(flash::looks_like_intel_hex(file));
}

// Every program words a file fault from the one list: each fault has words of
// its own, so that no two causes read alike.
TEST(InputFile, EveryFileFaultHasWordsOfItsOwn)
{
    const file_fault faults[] = {file_fault::none,      file_fault::missing,    file_fault::not_regular,
                                 file_fault::too_large, file_fault::unreadable, file_fault::empty,
                                 file_fault::malformed, file_fault::changed};
    std::set<std::string_view> words;
    for (const file_fault f : faults) {
        const std::string_view text = files::describe(f);
        EXPECT_FALSE(text.empty()) << static_cast<int>(f);
        EXPECT_TRUE(words.insert(text).second) << text;
    }
}

}  // namespace
