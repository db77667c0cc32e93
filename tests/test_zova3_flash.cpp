// zova3 update and load end to end against zova3-sim over a real socket: the
// frames on the wire against vsupdate's own, the flash afterwards, and where a
// failure stops the sequence.
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <csignal>

#include "flash_fixture.h"
#include "package/package.h"
#include "sim/flash.h"
#include "sim/flash_options.h"
#include "support/build_paths.h"
#include "support/doubles.h"
#include "support/flash_images.h"
#include "support/zova3_bench.h"
#include "update/mcu_dialog.h"
#include "update/update_window.h"

namespace {

using flash_testing::pattern;
using testing_support::bytes8;
using testing_support::shown;
using testing_support::traced_frame;
using testing_support::zova3_bench;
using testing_support::zova3_outcome;

// The flash zova3-sim saved when it ended.
sim::unit saved_flash(const QString& path)
{
    sim::unit u;
    QString error;
    EXPECT_TRUE(sim::load_flash(u, path.toStdString(), error)) << error.toStdString();
    return u;
}

std::vector<std::uint8_t> bytes_of_file(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray b = f.readAll();
    return {b.begin(), b.end()};
}

// Start addresses of the regions written, in order.
std::vector<std::uint32_t> written_regions(const std::vector<traced_frame>& frames)
{
    std::vector<std::uint32_t> out;
    for (const traced_frame& f : frames) {
        if (f.name == "write_start") {
            out.push_back(f.bytes[2] | (f.bytes[3] << 8) | (f.bytes[4] << 16));
        }
    }
    return out;
}

class zova3_flash : public flash_testing::flash_test {
protected:
    void TearDown() override
    {
        delete update::form2();
        flash_test::TearDown();
    }
    testing_support::desktop_doubles doubles;
};

// vsupdate runs the example package in-process and its dialog starts the
// microcontroller write; zova3 runs it over a socket with --mcu-write. Every
// frame after the start-up check, flash data included, must be the same.
TEST_F(zova3_flash, the_example_package_sends_what_vsupdate_sends_and_the_flash_holds_the_images)
{
    const QString examples = testing_support::source_path("examples");
    {
        update::Form1 form;
        form.show();
        doubles.dialogs.answers.push_back(examples + "/example.z3b");
        QTest::mouseClick(form.Command21, Qt::LeftButton);
        ASSERT_NE(update::form2(), nullptr);
        QTest::mouseClick(update::form2()->Command1, Qt::LeftButton);
    }
    const std::vector<sim::logged_frame> window = unit.log;

    zova3_bench bench;
    const QString flash_file = bench.file("flash.bin");
    ASSERT_TRUE(bench.start_sim({"--flash", flash_file}));
    const zova3_outcome o = bench.run({"update", examples + "/example.z3b", "--mcu-write"});
    EXPECT_EQ(o.exit_code, 0) << shown(o);
    EXPECT_TRUE(o.err.isEmpty()) << shown(o);
    for (const char* image : {"app.bin", "data.hex", "cpu.hex", "boot.hex", "prog.hex"}) {
        EXPECT_TRUE(o.out.contains(QString("\n%1: Check sum=").arg(image))) << image << "\n" << shown(o);
    }
    EXPECT_TRUE(o.out.contains("LED")) << shown(o);
    const std::vector<traced_frame> cli = bench.stop_sim();

    ASSERT_EQ(cli.size(), window.size());
    for (std::size_t i = 0; i < cli.size(); ++i) {
        ASSERT_EQ(cli[i].bytes, window[i].bytes) << "frame " << i;
        ASSERT_EQ(cli[i].name == "data", window[i].data) << "frame " << i;
    }
    EXPECT_EQ(cli.back().name, "mcu_write");
    EXPECT_EQ(cli.back().bytes, (bytes8{0x0B, 0x00, 0x00, 0x80, 0x0F, 0xF8, 0x7F, 0x00}));

    // The dry run's plan counts the frames the run sent (a unit ready at its
    // first status poll, as the virtual one is), without a unit of its own.
    zova3_bench dry;
    const zova3_outcome plan = dry.run({"update", "--check", "--json", examples + "/example.z3b"});
    EXPECT_EQ(plan.exit_code, 0) << shown(plan);
    const QJsonObject total = QJsonDocument::fromJson(plan.out.toUtf8()).object()["total"].toObject();
    const auto data = static_cast<qint64>(
        std::count_if(cli.begin(), cli.end(), [](const traced_frame& f) { return f.name == "data"; }));
    EXPECT_EQ(total["data_frames"].toInteger(), data);
    EXPECT_EQ(total["frames_out"].toInteger(),
              static_cast<qint64>(cli.size()) - 2);  // not the presence query or mcu_write
    EXPECT_EQ(total["bytes"].toInteger(), 8 * data);
    EXPECT_TRUE(o.out.startsWith(QString("plan: 5 images, %1 bytes in %2 data frames, about ").arg(8 * data).arg(data)))
        << shown(o);

    const sim::unit after = saved_flash(flash_file);
    const std::vector<std::uint8_t> app = bytes_of_file(examples + "/app.bin");
    EXPECT_EQ(sim::flash_bytes(after, 0xE8000, static_cast<std::uint32_t>(app.size())), app);
    for (const std::uint32_t region : {0xF8000u, 0x1F1000u}) {
        EXPECT_EQ(sim::flash_bytes(after, region, flash::image_length),
                  sim::flash_bytes(unit, region, flash::image_length))
            << std::hex << region;
    }
}

TEST_F(zova3_flash, images_of_a_package_land_where_their_kinds_put_them)
{
    zova3_bench bench;
    const auto app = pattern(40003, 1);
    const auto prog = pattern(32768, 2);
    const auto boot = pattern(4096, 3);
    write_file("app.bin", app);
    write_file("prog.hex", flash_testing::extended_address() + flash_testing::data_records(prog, 0, 32752, 16) +
                               flash_testing::end_record);
    QDir(dir.path()).mkdir("sub");
    write_file("sub/boot.hex", flash_testing::extended_address() + flash_testing::data_records(boot, 0, 448, 14) +
                                   flash_testing::data_records(boot, 448, 4080, 16) + flash_testing::end_record);
    const QString package = write_file("update.z3b", QByteArray("download,app.bin,&HE8000\r\n"
                                                                "\"download_hex_prog_write\", \"prog.hex\" ,&HF8000\r\n"
                                                                "download_hex_short,sub\\boot.hex,0\r\n"));
    const QString flash_file = bench.file("flash.bin");
    ASSERT_TRUE(bench.start_sim({"--flash", flash_file}));
    const zova3_outcome o = bench.run({"update", package});
    EXPECT_EQ(o.exit_code, 0) << shown(o);
    EXPECT_TRUE(o.out.contains("still to be started")) << shown(o);
    const std::vector<traced_frame> frames = bench.stop_sim();
    EXPECT_EQ(written_regions(frames), (std::vector<std::uint32_t>{0xE8000, 0xF8000, 0x1F1000}));
    for (const traced_frame& f : frames) {
        EXPECT_NE(f.name, "mcu_write");
    }

    const sim::unit after = saved_flash(flash_file);
    testing_support::expect_three_images(after, app, prog, boot);
}

// The second entry fails at the unit; the third is never written, and the cause is named.
TEST_F(zova3_flash, the_first_failing_entry_stops_the_package_with_exit_one)
{
    write_file("a.bin", pattern(64, 1));
    write_file("b.bin", pattern(64, 2));
    write_file("c.bin", pattern(64, 3));
    const QString package = write_file("p.z3b",
                                       "download,a.bin,&H10000\ndownload,b.bin,&H20000\n"
                                       "download,c.bin,&H30000\n");
    zova3_bench bench;
    const QString flash_file = bench.file("flash.bin");
    ASSERT_TRUE(bench.start_sim(QStringList{"--flash", flash_file, "--flash-corrupt-at", "0x20005"}));
    const zova3_outcome o = bench.run({"update", package, "--mcu-write"});
    EXPECT_EQ(o.exit_code, 1) << shown(o);
    EXPECT_TRUE(o.err.contains("b.bin: Write error  rom=")) << shown(o);
    EXPECT_TRUE(o.out.contains("a.bin: Check sum=")) << shown(o);
    const std::vector<traced_frame> frames = bench.stop_sim();
    EXPECT_EQ(written_regions(frames), (std::vector<std::uint32_t>{0x10000, 0x20000}));
    for (const traced_frame& f : frames) {
        EXPECT_NE(f.name, "mcu_write");
    }
    const sim::unit after = saved_flash(flash_file);
    EXPECT_EQ(sim::flash_bytes(after, 0x30000, 64), std::vector<std::uint8_t>(64, 0xFF));
    EXPECT_EQ(sim::flash_bytes(after, 0x10000, 64), pattern(64, 1));
}

// A bad entry in any position, for every cause, among good ones: checked
// before the unit is looked for, so the unit sees not a single frame, and the
// dry run finds the same fault without one.
TEST_F(zova3_flash, a_bad_entry_anywhere_sends_nothing_and_is_named_with_exit_one)
{
    QDir(dir.path()).mkdir("pkg");
    write_file("outside.bin", pattern(64, 9));
    write_file("pkg/a.bin", pattern(64, 1));
    write_file("pkg/c.bin", pattern(64, 3));
    write_file("pkg/good.hex", flash_testing::extended_address() +
                                   flash_testing::data_records(pattern(32768, 4), 0, 64, 16) +
                                   flash_testing::end_record);
    write_file("pkg/empty.bin", QByteArray());
    write_file("pkg/bad.hex", flash_testing::extended_address() + "not a record\r\n");
    const QString big = write_file("pkg/big.hex", flash_testing::extended_address());
    ASSERT_TRUE(QFile(big).resize(5 << 20));
    struct entry_case {
        QByteArray entry;
        QString cause;
    };
    const std::vector<entry_case> cases{
        {"download,..\\outside.bin,&H200000", "not inside the package's folder"},
        {"download,nothing.bin,&H200000", "no such file"},
        {"download,empty.bin,&H200000", "empty"},
        {"download_hex,big.hex,0", "too large"},
        {"download_hex_short,bad.hex,0", "not an Intel HEX file"},
        {"download,c.bin,&HZZ", "\"&HZZ\" is not an address in the flash (&H0 to &HFFFFFF)"},
        {"download,c.bin,\"\"", "\"\" is not an address in the flash (&H0 to &HFFFFFF)"},
        {"download,c.bin,&H1000000", "\"&H1000000\" is not an address in the flash (&H0 to &HFFFFFF)"},
    };
    const QByteArray good[] = {"download,a.bin,&H100000", "download_hex,good.hex,0", "download,c.bin,&H300000"};
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    for (const entry_case& c : cases) {
        for (std::size_t position = 0; position < 3; ++position) {
            QByteArray text;
            for (std::size_t i = 0; i < 3; ++i) {
                text += (i == position ? c.entry : good[i]) + "\r\n";
            }
            const QString package = write_file("pkg/update.z3b", text);
            const package::entry bad = package::parse_package(c.entry.toStdString()).entries.at(0);
            const QString line = QString("zova3: entry %1 (%2 %3): %4; nothing was written\n")
                                     .arg(position + 1)
                                     .arg(QString::fromStdString(bad.kind), QString::fromStdString(bad.name), c.cause);
            for (const QStringList& arguments :
                 {QStringList{"update", package}, QStringList{"update", "--check", package}}) {
                const zova3_outcome o = bench.run(arguments);
                EXPECT_EQ(o.exit_code, 1) << shown(o);
                EXPECT_EQ(o.err, line) << shown(o);
            }
        }
    }
    EXPECT_TRUE(bench.stop_sim().empty());
}

// A damaged package (a kind that is none of the five, fields that do not
// make whole entries, an address field without a number, nothing at all) is
// refused whole with exit 1, the first bad entry named, before the unit is
// asked anything; the dry run refuses it the same way. A well-formed one
// prints each entry's ranges and costs and ends with the total.
TEST_F(zova3_flash, damaged_packages_are_refused_whole_and_nothing_is_sent)
{
    write_file("a.bin", pattern(64, 1));
    write_file("a.hex", ":00000001FF\r\n");
    struct damaged_case {
        QByteArray package;
        QString err;  // after "zova3: "; %1 is the package's path
    };
    const std::vector<damaged_case> cases{
        {"", "%1: nothing to write\n"},
        {"\r\n  \r\n", "%1: nothing to write\n"},
        {"Download,a.bin,0\r\n", "entry 1 (Download a.bin): unknown kind; nothing was written\n"},
        {"download,a.bin\r\n",
         "entry 1 (download a.bin): incomplete: an entry is a kind, a file and an address; nothing was written\n"},
        {"upload,x.bin,0\r\ndownload,a.bin,&H10000\r\ndownload\r\n",
         "entry 1 (upload x.bin): unknown kind; nothing was written\n"},
        // One stray line shifts every later field: the image before it is not written either.
        {"download,a.bin,&H10000\r\nthis is garbage !! download_hex\r\ndownload_hex,a.hex,&HF8000\r\n",
         "entry 2 (this is garbage !! download_hex download_hex): unknown kind; nothing was written\n"},
        {"download,a.bin,&H10000\r\ndownload,a.bin,&H20000,download\r\n",
         "entry 3 (download ): incomplete: an entry is a kind, a file and an address; nothing was written\n"},
    };
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    for (const damaged_case& c : cases) {
        const QString package = write_file("w.z3b", c.package);
        for (const QStringList& arguments : {QStringList{}, QStringList{"--check"}}) {
            const zova3_outcome o = bench.run(QStringList{"update"} + arguments + QStringList{package});
            EXPECT_EQ(o.exit_code, 1) << shown(o);
            EXPECT_EQ(o.out, "") << shown(o);
            EXPECT_EQ(o.err, "zova3: " + QString(c.err).replace("%1", package)) << shown(o);
        }
    }
    // An address field that holds no number, for a HEX entry as well (its
    // address is not used, but a field that is no address is damage).
    for (const QByteArray& text :
         {QByteArray("download_hex,a.hex,download_hex\r\n"), QByteArray("download,a.bin,\r\n")}) {
        const zova3_outcome o = bench.run({"update", write_file("w.z3b", text)});
        EXPECT_EQ(o.exit_code, 1) << shown(o);
        EXPECT_TRUE(o.err.startsWith("zova3: entry 1 (")) << shown(o);
        EXPECT_TRUE(o.err.endsWith("; nothing was written\n")) << shown(o);
        EXPECT_EQ(o.err.count('\n'), 1) << shown(o);
    }
    EXPECT_TRUE(bench.stop_sim().empty());

    // A well-formed package: the plan, then the write.
    ASSERT_TRUE(bench.start_sim());
    const QString good = write_file("w.z3b", " download , a.bin ,&H10000\r\n\r\n");
    const zova3_outcome check = bench.run({"update", "--check", good});
    EXPECT_EQ(check.exit_code, 0) << shown(check);
    EXPECT_EQ(check.out,
              "entry 1: download a.bin by download_f: erases 0x010000-0x010FFF, writes 0x010000-0x01003F, "
              "64 bytes in 8 data frames, about 0.2 s\n"
              "total: 1 image, 64 bytes in 8 data frames, about 0.2 s on a full-speed link\n")
        << shown(check);
    EXPECT_EQ(check.err, "") << shown(check);
    const zova3_outcome o = bench.run({"update", good});
    EXPECT_EQ(o.exit_code, 0) << shown(o);
    EXPECT_EQ(o.err, "") << shown(o);
    EXPECT_TRUE(o.out.startsWith("plan: 1 image, 64 bytes in 8 data frames, about 0.2 s on a full-speed link\n"))
        << shown(o);
    EXPECT_EQ(written_regions(bench.stop_sim()), std::vector<std::uint32_t>{0x10000});
}

TEST_F(zova3_flash, refused_packages_and_files_send_nothing_and_no_unit_is_exit_three)
{
    write_file("a.bin", pattern(64, 1));
    const QString binary = write_file("binary.z3b", QByteArray("download,a.bin,0\0\x01", 18));
    const QString quote = write_file("quote.z3b", "download,\"a.bin,0\n");
    const QString empty = write_file("empty.bin", QByteArray());
    struct refused_case {
        QStringList arguments;
        QString cause;
    };
    const refused_case cases[] = {
        {{"update", dir.filePath("none.z3b")}, dir.filePath("none.z3b") + ": no such file"},
        {{"update", binary}, binary + ": not a text file"},
        {{"update", quote}, quote + ": a quoted field has no closing quote"},
        {{"update", dir.path()}, dir.path() + ": not a regular file"},
        {{"load", dir.filePath("none.bin")}, dir.filePath("none.bin") + ": no such file"},
        {{"load", dir.path()}, dir.path() + ": not a regular file"},
    };
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    for (const refused_case& c : cases) {
        const zova3_outcome o = bench.run(c.arguments);
        EXPECT_EQ(o.exit_code, 1) << shown(o);
        EXPECT_TRUE(o.err.contains(c.cause)) << shown(o);
        EXPECT_EQ(o.err.count('\n'), 1) << shown(o);
    }
    EXPECT_TRUE(bench.stop_sim().empty());

    // An empty command file is refused by the download itself, after the
    // start-up check and before anything is erased.
    ASSERT_TRUE(bench.start_sim());
    const zova3_outcome o = bench.run({"load", empty});
    EXPECT_EQ(o.exit_code, 1) << shown(o);
    EXPECT_TRUE(o.err.contains(empty + ": empty")) << shown(o);
    const std::vector<traced_frame> frames = bench.stop_sim();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].name, "presence_query");

    zova3_bench no_unit;
    for (const QStringList& arguments :
         {QStringList{"update", testing_support::source_path("examples/example.z3b")}, QStringList{"load", binary}}) {
        const zova3_outcome n = no_unit.run(arguments);
        EXPECT_EQ(n.exit_code, 3) << shown(n);
    }
}

TEST_F(zova3_flash, load_writes_the_command_file_at_its_address_and_verifies_it)
{
    const auto content = pattern(70000, 5);
    const QString file = write_file("cmd.bin", content);
    const auto odd = pattern(13, 6);
    const QString odd_file = write_file("odd.bin", odd);

    zova3_bench bench;
    const QString flash_file = bench.file("flash.bin");
    ASSERT_TRUE(bench.start_sim({"--flash", flash_file}));
    // 70000 bytes from 0xE8000 run into the firmware at 0xF8000: only told so
    // may the load go there.
    zova3_outcome o = bench.run({"load", file, "--overwrite-firmware"});
    EXPECT_EQ(o.exit_code, 0) << shown(o);
    EXPECT_TRUE(o.out.contains("cmd.bin: Check sum=")) << shown(o);
    o = bench.run({"load", "--address", "0x1F0000", odd_file});
    EXPECT_EQ(o.exit_code, 0) << shown(o);
    const std::vector<traced_frame> frames = bench.stop_sim();

    // The command frames of the first load: two blocks, then the last piece
    // in sectors, the write of the rounded length, the sum of the file's length.
    std::vector<bytes8> commands;
    const auto runs = testing_support::runs_of(frames);
    ASSERT_EQ(runs.size(), 2u);
    for (const traced_frame& f : runs[0]) {
        if (f.name != "data" && f.name != "status_poll") {
            commands.push_back(f.bytes);
        }
    }
    EXPECT_EQ(commands, (std::vector<bytes8>{{0x02, 0, 0, 0, 0, 0, 0, 0},
                                             {0x05, 0, 0x00, 0x80, 0x0E, 0x55, 0xAA, 0x55},
                                             {0x05, 0, 0x00, 0x00, 0x0F, 0x55, 0xAA, 0x55},
                                             {0x04, 0, 0x00, 0x80, 0x0F, 0x55, 0xAA, 0x55},
                                             {0x04, 0, 0x00, 0x90, 0x0F, 0x55, 0xAA, 0x55},
                                             {0x01, 0, 0x00, 0x80, 0x0E, 0x70, 0x11, 0x01},
                                             {0x06, 0, 0x00, 0x80, 0x0E, 0x70, 0x11, 0x01}}));

    const sim::unit after = saved_flash(flash_file);
    EXPECT_EQ(sim::flash_bytes(after, 0xE8000, 70000), content);
    auto odd_written = odd;
    odd_written.resize(16, 0x00);
    EXPECT_EQ(sim::flash_bytes(after, 0x1F0000, 16), odd_written);

    // A byte the unit programs wrongly: the sums differ, exit 1.
    ASSERT_TRUE(bench.start_sim({"--flash-corrupt-at", "0xE8010"}));
    o = bench.run({"load", file, "--overwrite-firmware"});
    EXPECT_EQ(o.exit_code, 1) << shown(o);
    EXPECT_TRUE(o.err.contains(file + ": Write error  rom=")) << shown(o);
}

}  // namespace

namespace {

// Ctrl-C in the middle of a flash write does not cut it short: the package
// runs to its end, and only the microcontroller write that would come after
// it is held back.
TEST_F(zova3_flash, an_interrupt_waits_for_the_flash_write_to_end)
{
    const QString example = testing_support::source_path("examples/example.z3b");
    for (const bool mcu_write : {false, true}) {
        zova3_bench bench;
        ASSERT_TRUE(bench.start_sim());
        QStringList arguments{"update", example};
        if (mcu_write) {
            arguments << "--mcu-write";
        }
        const std::unique_ptr<QProcess> p = bench.launch(arguments);
        QString seen;
        ASSERT_TRUE(zova3_bench::read_until(*p, seen, "app.bin: 10%")) << seen.toStdString();
        ::kill(static_cast<pid_t>(p->processId()), SIGINT);
        ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
        const zova3_outcome o = zova3_bench::finish(*p, seen);
        EXPECT_EQ(o.exit_code, mcu_write ? 1 : 0) << shown(o);
        EXPECT_TRUE(o.out.contains("update completed")) << shown(o);
        EXPECT_TRUE(o.err.contains("runs to its end")) << shown(o);
        const std::vector<traced_frame> frames = bench.stop_sim();
        EXPECT_EQ(written_regions(frames), (std::vector<std::uint32_t>{0xE8000, 0xF8000, 0xF8000, 0x1F1000, 0xF8000}));
        EXPECT_NE(frames.back().name, "mcu_write");
    }
}

}  // namespace

namespace {

// The unit goes away in the middle of an update or a read-out: zova3 says so
// and ends with exit 1 at once, instead of waiting out a time-out per frame.
TEST_F(zova3_flash, a_unit_lost_midway_ends_the_command_with_exit_one)
{
    struct lost_case {
        QStringList arguments;
        QStringList sim_options;
        QString progress;
    };
    zova3_bench bench;
    const lost_case cases[] = {
        {{"update", testing_support::source_path("examples/example.z3b"), "--mcu-write"}, {}, "app.bin: 10%"},
        {{"capture", "-o", bench.file("frame.bmp")}, {"--picture-size", "1977x1289"}, "capture: 10%"},
    };
    for (const lost_case& c : cases) {
        ASSERT_TRUE(bench.start_sim(c.sim_options));
        const std::unique_ptr<QProcess> p = bench.launch(c.arguments);
        QString seen;
        ASSERT_TRUE(zova3_bench::read_until(*p, seen, c.progress)) << seen.toStdString();
        bench.kill_sim();
        const zova3_outcome o = zova3_bench::finish(*p, seen, 20000);
        EXPECT_EQ(o.exit_code, 1) << shown(o);
        EXPECT_TRUE(o.err.contains("connection to the ZOVA-3 was lost")) << shown(o);
        EXPECT_FALSE(o.out.contains("update completed")) << shown(o);
        EXPECT_FALSE(QFile::exists(bench.file("frame.bmp")));
        bench.stop_sim();
    }
}

}  // namespace
