/*
 * Tests the package reader from raw bytes to resolved files: address fields become numbers, bytes
 * are checked as text, split into comma-separated fields and grouped into entries of three. Text
 * checking is compared byte for byte against Qt's own UTF-8 and Shift-JIS decoders. File cases
 * build real FIFOs, sparse files and symlinks in temporary folders with POSIX calls, then check
 * that read_package refuses what is no package and that image_path keeps names inside the package
 * folder.
 */
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "files/qt/input_file.h"
#include "package/package.h"
#include "package/run.h"

namespace {

using package::package_fault;

// Creates or truncates the file and returns the same path, so a case can create its file inline
// where the path is expected.
QString write(const QString& path, const QByteArray& content)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
    return path;
}

// Both paths go through the local file encoding; an ASSERT inside a void helper only returns from
// the helper, so the calling test carries on after a failed link.
void link(const QString& target, const QString& name)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()), 0);
}

QByteArray random_bytes(qsizetype n)
{
    // A fixed seed gives the same bytes on every run, so a failing random case repeats exactly.
    std::mt19937 generator(12345);
    QByteArray out(n, '\0');
    for (char& c : out) {
        // Only the low byte of each 32-bit draw is kept.
        c = static_cast<char>(generator() & 0xFF);
    }
    return out;
}

TEST(package_reader, address_fields_read_as_numbers)
{
    // Hex takes an &H or &h prefix, leading blanks are skipped and reading stops at the first
    // character that fits no number; "12.5" gives 12 and "13.5" gives 14, so halves go to the even
    // neighbour, and "1e5" gives 1 because exponents are not read. Values too large for any
    // address are held at 2^40.
    const std::vector<std::pair<std::string, std::int64_t>> cases{
        {"&HE8000", 950272},
        {"&H8000", 32768},
        {"&hf8000", 0xF8000},
        {"  &H1F1000xyz", 0x1F1000},
        {"1015808", 1015808},
        {" -8", -8},
        {"+12", 12},
        {"12.5", 12},
        {"13.5", 14},
        {"7abc", 7},
        {"abc", 0},
        {"", 0},
        {"&H", 0},
        {"&H1000000", 0x1000000},
        // Absurd numbers stay far beyond any address instead of overflowing.
        {"&HFFFFFFFFFFFFFFFFFFFF", std::int64_t{1} << 40},
        {"1e5", 1},
        {"99999999999999999999", std::int64_t{1} << 40},
    };
    for (const auto& [field, value] : cases) {
        EXPECT_EQ(package::parse_address(field), value) << field;
    }
}

// Only a field with no number at all is no address; an explicit 0 is one.
TEST(package_reader, fields_without_a_number_are_no_address)
{
    // read_address returns nullopt for each of these, while parse_address maps the same fields to
    // 0, so only read_address tells a missing address from zero.
    for (const char* field : {"", "  ", "abc", "&H", "&HZZ", " &hx1", "-", "+.", ".", "Download"}) {
        EXPECT_EQ(package::read_address(field), std::nullopt) << field;
        EXPECT_EQ(package::parse_address(field), 0) << field;
    }
    // " 0x10" reads as 0 because 0x is no hex prefix and reading stops at the x; "&H1Z" stops at Z
    // and gives 1.
    const std::vector<std::pair<std::string, std::int64_t>> numbers{{"0", 0},  {"&H0", 0},  {" 0x10", 0}, {"-0", 0},
                                                                    {".4", 0}, {"&H1Z", 1}, {"5.", 5}};
    for (const auto& [field, value] : numbers) {
        EXPECT_EQ(package::read_address(field), value) << field;
    }
}

// The fields of an incomplete last entry are kept aside, never run.
TEST(package_reader, an_incomplete_last_entry_is_kept_aside)
{
    // Five fields make one full entry and leave the last two aside.
    EXPECT_EQ(package::parse_package("download,a.bin,0\r\ndownload,b.bin").incomplete,
              (std::vector<std::string>{"download", "b.bin"}));
    // Four fields on one line still group by three, leaving "x".
    EXPECT_EQ(package::parse_package("download,a.bin,0,x").incomplete, std::vector<std::string>{"x"});
    EXPECT_TRUE(package::parse_package("download,a.bin,0\r\n").incomplete.empty());
    // An unterminated quote yields no fields at all, so nothing is kept aside either.
    EXPECT_TRUE(package::parse_package("download,\"a.bin,0").incomplete.empty());
}

TEST(package_reader, fields_split_at_commas_and_line_ends)
{
    // Blanks around unquoted fields are trimmed, a comma inside quotes stays in the field, blank
    // lines add no field, but an empty field between two commas does.
    EXPECT_EQ(package::package_fields("a, b ,\"c,d\"\r\n\r\n  e,,f\r\n"),
              (std::vector<std::string>{"a", "b", "c,d", "e", "", "f"}));
    // A comma right before a line end adds no empty field.
    EXPECT_EQ(package::package_fields("x,\r\ny"), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(package::package_fields("  \r\n")->empty());
    // Field splitting fails as a whole on an unterminated quote rather than returning the fields
    // before it.
    EXPECT_EQ(package::package_fields("a,\"b"), std::nullopt);
}

TEST(package_reader, hostile_and_accepted_packages)
{
    // The test needs a Qt build that has a Shift_JIS codec; without one it stops here.
    QStringEncoder to_sjis("Shift_JIS");
    ASSERT_TRUE(to_sjis.isValid());
    const QString japanese = QStringLiteral("更新データ.bin");
    const QByteArray sjis_package = "download," + QByteArray(to_sjis.encode(japanese)) + ",&HE8000\r\n";
    // Proves the encoded name really differs from its UTF-8 bytes, so the Shift-JIS case exercises
    // the fallback decoder.
    ASSERT_NE(sjis_package, ("download," + japanese + ",&HE8000\r\n").toUtf8());

    // Expected entries hold the address as its raw field text, not as a number.
    struct package_case {
        const char* name;
        QByteArray content;
        package_fault fault;
        std::vector<package::entry> entries;
    };
    using e = package::entry;
    // In "seven fields" the seventh field g is set aside, not run; the NUL case gives its length
    // 25 so the trailing NUL is part of the bytes; 0x80 is refused alone in Shift-JIS but accepted
    // as the second byte of a pair.
    const std::vector<package_case> cases{
        {"empty", "", package_fault::none, {}},
        {"blank lines", "\r\n  \r\n", package_fault::none, {}},
        {"quotes, blanks, CR LF",
         " \"download\" , \"a b.bin\",&HE8000\r\ndownload_hex,x.hex,0\r\n",
         package_fault::none,
         {e{"download", "a b.bin", "&HE8000"}, e{"download_hex", "x.hex", "0"}}},
        {"seven fields", "a,b,c,d,e,f,g", package_fault::none, {e{"a", "b", "c"}, e{"d", "e", "f"}}},
        {"CR line ends",
         "download,a.bin,&HE8000\rdownload_hex,b.hex,0\r",
         package_fault::none,
         {e{"download", "a.bin", "&HE8000"}, e{"download_hex", "b.hex", "0"}}},
        {"unknown kinds are entries too", "upload,a.bin,1", package_fault::none, {e{"upload", "a.bin", "1"}}},
        {"UTF-8 name",
         ("download," + japanese + ",&HE8000\r\n").toUtf8(),
         package_fault::none,
         {e{"download", japanese.toStdString(), "&HE8000"}}},
        {"UTF-8 with a byte order mark",
         "\xEF\xBB\xBF"
         "download,a.bin,1",
         package_fault::none,
         {e{"download", "a.bin", "1"}}},
        {"Shift-JIS name", sjis_package, package_fault::none, {e{"download", japanese.toStdString(), "&HE8000"}}},
        {"unterminated quote swallowing the rest",
         "\"download,a.bin,&HE8000\r\ndownload,missing.bin,0\r\n",
         package_fault::unterminated_quote,
         {}},
        {"unterminated quote at the end",
         "download,a.bin,&HE8000\r\ndownload,\"b.bin,0",
         package_fault::unterminated_quote,
         {}},
        {"NUL byte", QByteArray("download,a.bin,&HE8000\r\n\0", 25), package_fault::not_text, {}},
        {"random bytes", random_bytes(1 << 20), package_fault::not_text, {}},
        {"random bytes without NUL", random_bytes(1 << 20).replace('\0', '\1'), package_fault::not_text, {}},
        {"random bytes, short", random_bytes(300).replace('\0', '\1'), package_fault::not_text, {}},
        {"neither UTF-8 nor Shift-JIS", "download,\x81\x20.bin,0", package_fault::not_text, {}},
        {"tabs around fields", "download,\ta.bin\t,\t0", package_fault::none, {e{"download", "a.bin", "0"}}},
        {"a control character in UTF-8", "download,a\x01.bin,0", package_fault::not_text, {}},
        {"DEL in UTF-8", "download,a\x7F.bin,0", package_fault::not_text, {}},
        {"U+0080 in UTF-8", "download,a\xC2\x80.bin,0", package_fault::not_text, {}},
        {"SUB in Shift-JIS", "download,\x83\x41\x1A.bin,0", package_fault::not_text, {}},
        {"0x80 in Shift-JIS", "download,\x83\x41\x80.bin,0", package_fault::not_text, {}},
        {"0x80 as a Shift-JIS trail byte",
         "download,\x81\x80.bin,0",
         package_fault::none,
         {e{"download", "\xC3\xB7.bin", "0"}}},
    };
    for (const package_case& c : cases) {
        // QByteArray::toStdString keeps the size, so embedded NUL bytes reach the parser.
        const package::package_contents p = package::parse_package(c.content.toStdString());
        EXPECT_EQ(p.fault, c.fault) << c.name;
        // An ASSERT here ends the whole test on a size mismatch, so the indexing below never reads
        // past either vector.
        ASSERT_EQ(p.entries.size(), c.entries.size()) << c.name;
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(p.entries[i].kind, c.entries[i].kind) << c.name;
            EXPECT_EQ(p.entries[i].name, c.entries[i].name) << c.name;
            EXPECT_EQ(p.entries[i].address, c.entries[i].address) << c.name;
        }
    }
}

// A package's check takes no control character but tab, CR and LF, nor DEL
// or U+0080, in either encoding: the programs' and the browser's decoders
// read exactly these differently. Everything else is the decoded text.
TEST(package_reader, stray_controls_are_no_text)
{
    const QByteArray shift_jis_letter("\x83\x41");  // katakana A: no UTF-8, so read as Shift-JIS
    // NUL is left out here because it is tested elsewhere.
    for (int c = 0x01; c <= 0x80; ++c) {
        // Printable ASCII plus tab, CR and LF is all that may pass.
        const bool allowed = (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\r' || c == '\n';
        // U+0080 is two bytes in UTF-8 and the one byte 0x80 in Shift-JIS.
        const QByteArray in_utf8 = c == 0x80 ? QByteArray("\xC2\x80") : QByteArray(1, static_cast<char>(c));
        const QByteArray in_sjis(1, static_cast<char>(c));
        // The same byte is tried once as UTF-8 and once after a letter that no UTF-8 decoder
        // accepts, which forces the Shift-JIS reading.
        for (const QByteArray& content :
             {"download,a" + in_utf8 + ".bin,0", "download," + shift_jis_letter + in_sjis + ".bin,0"}) {
            const std::string bytes = content.toStdString();
            const std::optional<std::string> checked = package::checked_text(bytes);
            EXPECT_EQ(checked.has_value(), allowed)
                << "byte " << std::hex << c << " in " << content.toHex().toStdString();
            if (allowed) {
                // For accepted bytes the check must not alter the text: it returns what
                // package_text decodes.
                EXPECT_EQ(checked, package::package_text(bytes)) << content.toHex().toStdString();
            }
            // parse_package reports not_text exactly for the bytes the check refuses.
            EXPECT_EQ(package::parse_package(bytes).fault == package_fault::not_text, !allowed)
                << content.toHex().toStdString();
        }
    }
}

// The package's text is what Qt's own decoders make of its bytes: UTF-8 when
// Qt reads them as UTF-8, else Shift-JIS as Qt reads it, else no text. Every
// pair of bytes, alone and between others, and the three-byte UTF-8 edges.
TEST(package_reader, text_decodes_as_qt_decodes)
{
    // Reference decoder: any NUL means no text, then UTF-8 if Qt decodes it without error, else
    // Shift-JIS if that decodes cleanly.
    const auto qt_text = [](const QByteArray& bytes) -> std::optional<std::string> {
        if (bytes.contains('\0')) {
            return std::nullopt;
        }
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError()) {
            return text.toStdString();
        }
        QStringDecoder sjis("Shift_JIS");
        const QString japanese = sjis.decode(bytes);
        return sjis.hasError() ? std::nullopt : std::optional(japanese.toStdString());
    };
    const auto bytes = [](std::initializer_list<int> values) {
        QByteArray out;
        for (const int v : values) {
            out += static_cast<char>(v);
        }
        return out;
    };
    int differences = 0;
    const auto compare = [&](const QByteArray& input) {
        // Every difference is counted, but only the first ten are reported to keep the output
        // short.
        if (package::package_text(input.toStdString()) != qt_text(input) && ++differences <= 10) {
            ADD_FAILURE() << "bytes " << input.toHex(' ').toStdString();
        }
    };
    // All 65536 byte pairs, each alone, between ASCII letters and after a UTF-8 byte order mark.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const QByteArray pair = bytes({a, b});
            compare(pair);
            compare("x" + pair + "y");
            compare("\xEF\xBB\xBF" + pair);
        }
    }
    // Lead bytes 0xE0 to 0xF7 with following bytes 0x70 to 0xCF straddle both ends of the
    // continuation range, ended by a plain letter or by a stray 0x80.
    for (int a = 0xE0; a < 0xF8; ++a) {
        for (int b = 0x70; b < 0xD0; ++b) {
            for (int c = 0x70; c < 0xD0; ++c) {
                compare(bytes({a, b, c, 'z'}));
                compare(bytes({a, b, c, 0x80}));
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST(package_reader, files_that_are_no_package_are_refused_without_reading_them)
{
    QTemporaryDir dir;
    const QByteArray line = "download,a.bin,&HE8000\r\n";
    // Whole lines fill as much of the limit as fit, then spaces pad the content to exactly
    // package_size_limit bytes.
    QByteArray at_limit = line.repeated(package::package_size_limit / line.size());
    at_limit += QByteArray(package::package_size_limit - at_limit.size(), ' ');
    const QString fifo = dir.filePath("fifo.z3b");
    // Opening a FIFO for reading blocks until a writer appears, so a reader that tried would trip
    // the time check below.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // 2 GiB, sparse: reading it would take the memory.
    const QString huge = write(dir.filePath("huge.z3b"), line);
    // Resizing to 2 << 30 bytes makes the file 2 GiB long without writing its data.
    ASSERT_TRUE(QFile(huge).resize(std::int64_t{2} << 30));

    struct file_case {
        QString path;
        package_fault fault;
        std::size_t entries;
    };
    // One byte over the limit is already too large; a folder counts as not regular, like the FIFO.
    const std::vector<file_case> cases{
        {write(dir.filePath("limit.z3b"), at_limit), package_fault::none,
         static_cast<std::size_t>(at_limit.size() / line.size())},
        {write(dir.filePath("over.z3b"), at_limit + " "), package_fault::too_large, 0},
        {huge, package_fault::too_large, 0},
        {fifo, package_fault::not_regular, 0},
        {dir.path(), package_fault::not_regular, 0},
        {dir.filePath("missing.z3b"), package_fault::missing, 0},
    };
    for (const file_case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const package::package_contents p = package::read_package(files::encode_path(c.path));
        EXPECT_EQ(p.fault, c.fault) << c.path.toStdString();
        EXPECT_EQ(p.entries.size(), c.entries) << c.path.toStdString();
        // Five seconds bounds each case, showing the refusals come from the file's type and size
        // rather than from reading it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST(package_reader, image_names_stay_inside_the_package_folder)
{
    QTemporaryDir root;
    const QString folder = root.filePath("package");
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    write(folder + "/a.bin", "a");
    write(folder + "/sub/b.bin", "b");
    const QString outside = write(root.filePath("outside.bin"), "secret");
    // Links to a file outside, to a file inside, relative out of the folder, to nothing, and to
    // the parent folder.
    link(outside, folder + "/to_outside.bin");
    link(folder + "/sub/b.bin", folder + "/to_inside.bin");
    link("../outside.bin", folder + "/relative_out.bin");
    link(root.filePath("gone.bin"), folder + "/dangling.bin");
    link(root.path(), folder + "/up");
    // The temporary folder may itself sit behind a link, so resolved paths are compared with its
    // canonical form.
    const QString real_folder = QDir(folder).canonicalPath();

    // Backslashes count as separators; a missing file keeps the cleaned path because nothing
    // exists to resolve, while absolute, drive, dangling and escaping names are all refused.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {"a.bin", real_folder + "/a.bin"},
        {"sub/b.bin", real_folder + "/sub/b.bin"},
        {"sub\\b.bin", real_folder + "/sub/b.bin"},
        {"sub/../a.bin", real_folder + "/a.bin"},
        {"to_inside.bin", real_folder + "/sub/b.bin"},
        {"missing.bin", QDir::cleanPath(folder + "/missing.bin")},
        {"../outside.bin", std::nullopt},
        {"..\\outside.bin", std::nullopt},
        {"sub/../../outside.bin", std::nullopt},
        {outside, std::nullopt},
        {"C:\\outside.bin", std::nullopt},
        {"to_outside.bin", std::nullopt},
        {"relative_out.bin", std::nullopt},
        {"dangling.bin", std::nullopt},
        {"up/outside.bin", std::nullopt},
        // The folder itself: nothing outside, and no image either.
        {"", QDir::cleanPath(folder)},
        {".", QDir::cleanPath(folder)},
    };
    for (const auto& [name, expected] : cases) {
        const std::optional<std::string> path =
            package::image_path(files::encode_path(folder), files::encode_path(name));
        EXPECT_EQ(path.has_value(), expected.has_value()) << name.toStdString();
        if (path && expected) {
            // Only the decoded path is compared, and only when both sides have one.
            EXPECT_EQ(files::decode_path(*path), *expected) << name.toStdString();
        }
    }
}

}  // namespace
