#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "files/input_file.h"

namespace {

using files::open_failure;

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
        open_failure expected;
    };
    const row rows[] = {
        {fifo, 1 << 20, open_failure::not_regular},  // a FIFO with no writer: must not wait for one
        {dir.path(), 1 << 20, open_failure::not_regular},
        {"/dev/null", 1 << 20, open_failure::not_regular},
        {dir.filePath("missing"), 1 << 20, open_failure::missing},
        {QString(), 1 << 20, open_failure::missing},
        {regular, 7, open_failure::too_large},
        {regular, 8, open_failure::none},
        {dir.filePath("link"), 8, open_failure::none},  // a link to a regular file is that file
    };
    for (const row& r : rows) {
        QFile file;
        EXPECT_EQ(files::open_regular_file(file, r.path, r.limit), r.expected) << r.path.toStdString();
        EXPECT_EQ(file.isOpen(), r.expected == open_failure::none) << r.path.toStdString();
    }
}

TEST(InputFile, AnOpenedFileReadsNormally)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc\ndef\n");
    }
    QFile file;
    ASSERT_EQ(files::open_regular_file(file, path), open_failure::none);
    EXPECT_EQ(file.readLine(), QByteArray("abc\n"));
    EXPECT_EQ(file.readAll(), QByteArray("def\n"));
}

}  // namespace
