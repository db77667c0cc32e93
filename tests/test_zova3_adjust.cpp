// zova3's timing and capture commands end to end against zova3-sim over a
// real socket: the frames on the wire, the files written and the unit's state.
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>

#include "cli/arguments.h"
#include "sim/timing.h"
#include "support/virtual_unit.h"
#include "support/zova3_bench.h"
#include "timing/timing.h"

namespace {

using testing_support::bytes8;
using testing_support::bytes_of;
using testing_support::presence;
using testing_support::read_all;
using testing_support::shown;
using testing_support::traced_frame;
using testing_support::write_all;
using testing_support::zova3_bench;
using testing_support::zova3_outcome;

constexpr std::uint16_t base = 0x2310;
constexpr std::uint8_t base_low = base & 0xFF;
constexpr std::uint8_t base_high = base >> 8;

// The unit's timing area from base on, as zova3-sim holds it by default.
std::vector<std::uint8_t> unit_area()
{
    const std::vector<std::uint8_t> area = sim::default_timing_area(base);
    std::vector<std::uint8_t> out;
    for (int k = 0; k < 80; ++k) {
        out.push_back(area[(base & 0xFF00) | ((base + k) & 0xFF)]);
    }
    return out;
}

// The opening every timing command starts with, after the presence query:
// enter, then ten reads of eight. Bytes the frames do not set stay zero.
std::vector<bytes8> opening()
{
    std::vector<bytes8> frames{presence, {0x0F, 0x01, 0, 0, 0, 0, 0, 0}};
    for (int i = 0; i < 80; i += 8) {
        frames.push_back({0x10, 0x00, static_cast<std::uint8_t>(base_low + i), base_high, 0, 0, 0, 0});
    }
    return frames;
}

QJsonObject shown_values(zova3_bench& bench)
{
    const zova3_outcome o = bench.run({"timing", "show", "--json"});
    EXPECT_EQ(o.exit_code, 0) << shown(o);
    EXPECT_EQ(o.out.count('\n'), 1) << shown(o);
    return QJsonDocument::fromJson(o.out.toUtf8()).object();
}

TEST(zova3_timing, save_then_load_restores_the_unit_with_the_windows_frames)
{
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim({"--timing-base", "0x2310"}));
    const QJsonObject original = shown_values(bench);
    ASSERT_EQ(original.size(), 14);
    EXPECT_EQ(original.value("h2size").toInt(), 640);

    const QString file = bench.file("zova3_syc1.bin");
    zova3_outcome o = bench.run({"timing", "save", file});
    ASSERT_EQ(o.exit_code, 0) << shown(o);
    const QByteArray saved = read_all(file);
    ASSERT_EQ(saved.size(), 257);
    const std::vector<std::uint8_t> area = unit_area();
    EXPECT_EQ(std::vector<std::uint8_t>(saved.begin(), saved.begin() + 80), area);
    EXPECT_EQ(saved.mid(80), QByteArray(177, '\0'));

    o = bench.run({"timing", "set", "h2pos=1000", "hsw=0x07", "pv1size=4095"});
    ASSERT_EQ(o.exit_code, 0) << shown(o);
    QJsonObject changed = shown_values(bench);
    EXPECT_EQ(changed.value("h2pos").toInt(), 1000);
    EXPECT_EQ(changed.value("hsw").toInt(), 7);
    EXPECT_EQ(changed.value("pv1size").toInt(), 4095);

    o = bench.run({"timing", "load", file});
    ASSERT_EQ(o.exit_code, 0) << shown(o);
    EXPECT_EQ(shown_values(bench), original);

    const auto runs = testing_support::runs_of(bench.stop_sim());
    ASSERT_EQ(runs.size(), 6u);
    // show and save: the opening, then leave.
    for (std::size_t run : {0, 1}) {
        std::vector<bytes8> expected = opening();
        expected.push_back({0x0F, 0x00, static_cast<std::uint8_t>(base_low + 72), base_high, 0, 0, 0, 0});
        EXPECT_EQ(bytes_of(runs[run]), expected) << "run " << run;
    }
    // set: one block and its apply per change, each block at its parameter's
    // low entry and carrying the entries after it.
    {
        std::vector<std::uint8_t> t = area;
        std::vector<bytes8> expected = opening();
        const auto change = [&](int low, int value, bool twelve) {
            t[low] = static_cast<std::uint8_t>(value & 0xFF);
            if (twelve) {
                t[low + 2] = static_cast<std::uint8_t>(value >> 8);
            }
            const bytes8 block{0x11,       0x00,      static_cast<std::uint8_t>(base_low + low),
                               base_high,  t[low],    t[low + 1],
                               t[low + 2], t[low + 3]};
            expected.push_back(block);
            bytes8 apply = block;
            apply[0] = 0x12;
            expected.push_back(apply);
        };
        change(2, 1000, true);
        change(48, 7, false);
        change(66, 4095, true);
        bytes8 leave = expected.back();
        leave[0] = 0x0F;
        leave[1] = 0x00;
        expected.push_back(leave);
        EXPECT_EQ(bytes_of(runs[2]), expected);
    }
    // load: the opening, nineteen blocks of the file, the apply of the last
    // block, then leave.
    {
        std::vector<bytes8> expected = opening();
        for (int k = 0; k < 76; k += 4) {
            expected.push_back({0x11, 0x00, static_cast<std::uint8_t>(base_low + k), base_high,
                                static_cast<std::uint8_t>(saved[k]), static_cast<std::uint8_t>(saved[k + 1]),
                                static_cast<std::uint8_t>(saved[k + 2]), static_cast<std::uint8_t>(saved[k + 3])});
        }
        bytes8 apply = expected.back();
        apply[0] = 0x12;
        expected.push_back(apply);
        bytes8 leave = apply;
        leave[0] = 0x0F;
        leave[1] = 0x00;
        expected.push_back(leave);
        EXPECT_EQ(bytes_of(runs[4]), expected);
    }
}

// A file the window would stop on, or could not read, is refused before the
// unit is touched: no frame at all, the file named with its cause.
// A timing file read without a unit, and two sets compared parameter by
// parameter: files with each other, or a file with the unit, which is only
// read.
TEST(zova3_timing, show_and_diff_read_files_and_compare_them_with_each_other_or_the_unit)
{
    zova3_bench bench;
    QByteArray a(257, '\0');
    a[2] = char(0x91);  // h2pos 0x391 = 913
    a[4] = char(0x03);
    a[20] = 7;  // clamp_width
    QByteArray b = a;
    b[48] = 9;     // hsw
    b[68] = 0x0F;  // pv1size high byte: 3840
    ASSERT_TRUE(write_all(bench.file("a.bin"), a));
    ASSERT_TRUE(write_all(bench.file("b.bin"), b));
    ASSERT_TRUE(write_all(bench.file("short.bin"), a.left(100)));

    const zova3_outcome text = bench.run({"timing", "show", "a.bin"});
    EXPECT_EQ(text.exit_code, 0) << shown(text);
    EXPECT_EQ(text.out.count('\n'), 14) << shown(text);
    EXPECT_TRUE(text.out.startsWith("h2pos        913\n")) << shown(text);
    const zova3_outcome json = bench.run({"timing", "show", "b.bin", "--json"});
    EXPECT_EQ(json.exit_code, 0) << shown(json);
    const QJsonObject values = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(values.size(), 14);
    EXPECT_EQ(values.value("h2pos"), QJsonValue(913));
    EXPECT_EQ(values.value("clamp_width"), QJsonValue(7));
    EXPECT_EQ(values.value("hsw"), QJsonValue(9));
    EXPECT_EQ(values.value("pv1size"), QJsonValue(3840));

    struct diff_case {
        QStringList arguments;
        int exit_code;
        QString out;
    };
    const diff_case cases[] = {
        {{"timing", "diff", "a.bin", "a.bin"}, 0, "a.bin and a.bin hold the same fourteen parameters\n"},
        {{"timing", "diff", "a.bin", "b.bin"},
         1,
         "parameter    a.bin b.bin\n"
         "hsw              0     9\n"
         "pv1size          0  3840\n"
         "a.bin and b.bin differ in 2 of the fourteen parameters\n"},
        {{"-q", "timing", "diff", "b.bin", "a.bin"}, 1, ""},
    };
    for (const diff_case& c : cases) {
        const zova3_outcome o = bench.run(c.arguments);
        EXPECT_EQ(o.exit_code, c.exit_code) << shown(o);
        EXPECT_EQ(o.out, c.out) << shown(o);
        EXPECT_TRUE(o.err.isEmpty()) << shown(o);
    }
    const zova3_outcome refused = bench.run({"timing", "diff", "a.bin", "short.bin"});
    EXPECT_EQ(refused.exit_code, 1) << shown(refused);
    EXPECT_EQ(refused.err, "zova3: short.bin: shorter than 256 bytes\n") << shown(refused);
    EXPECT_EQ(bench.run({"timing", "diff"}).exit_code, 2);
    EXPECT_EQ(bench.run({"timing", "diff", "a", "b", "c"}).exit_code, 2);
    // No file and no unit: the unit is missing.
    EXPECT_EQ(bench.run({"timing", "diff", "a.bin"}).exit_code, 3);

    // With the unit: its area as saved compares equal, another set does not,
    // and the unit is read and left, never written.
    ASSERT_TRUE(bench.start_sim());
    ASSERT_EQ(bench.run({"timing", "save", "unit.bin"}).exit_code, 0);
    bench.stop_sim();
    ASSERT_TRUE(bench.start_sim());
    const zova3_outcome same = bench.run({"timing", "diff", "unit.bin"});
    EXPECT_EQ(same.exit_code, 0) << shown(same);
    EXPECT_EQ(same.out, "unit.bin and the ZOVA-3 hold the same fourteen parameters\n");
    const zova3_outcome other = bench.run({"timing", "diff", "a.bin"});
    EXPECT_EQ(other.exit_code, 1) << shown(other);
    EXPECT_TRUE(other.out.contains("h2pos          913")) << shown(other);
    // Each column is headed by where its values come from, as wide as its
    // heading.
    EXPECT_TRUE(other.out.startsWith("parameter    a.bin the ZOVA-3\n")) << shown(other);
    for (const traced_frame& f : bench.stop_sim()) {
        EXPECT_NE(f.bytes[0], 0x11) << "a timing_write frame";
        EXPECT_NE(f.bytes[0], 0x12) << "a timing_apply frame";
    }
}

TEST(zova3_timing, refused_files_and_settings_send_nothing)
{
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    QByteArray out_of_range(257, '\0');
    out_of_range[4] = 0x10;  // h2pos = 4096
    ASSERT_TRUE(write_all(bench.file("short.bin"), QByteArray(100, '\x01')));
    ASSERT_TRUE(write_all(bench.file("range.bin"), out_of_range));

    struct refused_case {
        QStringList arguments;
        int exit_code;
        QString cause;
    };
    const refused_case cases[] = {
        {{"timing", "load", bench.file("short.bin")}, 1, bench.file("short.bin") + ": shorter than 256 bytes"},
        {{"timing", "load", bench.file("range.bin")}, 1, bench.file("range.bin") + ": "},
        {{"timing", "load", bench.file("missing.bin")}, 1, bench.file("missing.bin") + ": "},
        {{"timing", "load", bench.file("")}, 1, bench.file("") + ": "},  // a directory
        {{"timing", "set", "h2pos=4096"}, 2, "h2pos takes 0 to 4095"},
        {{"timing", "set", "hsw=256"}, 2, "hsw takes 0 to 255"},
        {{"timing", "set", "h3pos=1"}, 2, "not a timing parameter: h3pos"},
    };
    for (const refused_case& c : cases) {
        const zova3_outcome o = bench.run(c.arguments);
        EXPECT_EQ(o.exit_code, c.exit_code) << shown(o);
        EXPECT_TRUE(o.err.contains(c.cause)) << shown(o);
        EXPECT_EQ(o.err.count('\n'), 1) << shown(o);
    }
    EXPECT_TRUE(bench.stop_sim().empty());
}

TEST(zova3_timing, no_unit_is_exit_three_and_a_failed_save_is_exit_one)
{
    {
        zova3_bench bench;
        const zova3_outcome o = bench.run({"timing", "show"});
        EXPECT_EQ(o.exit_code, 3) << shown(o);
    }
    {
        // Replies stop after the first read: zeros are not shown as values,
        // nothing more is read, and the timing access is left.
        zova3_bench bench;
        ASSERT_TRUE(bench.start_sim({"--stop-after", "3"}));
        const zova3_outcome o = bench.run({"timing", "show"});
        EXPECT_EQ(o.exit_code, 1) << shown(o);
        EXPECT_TRUE(o.err.contains("stopped answering")) << shown(o);
        EXPECT_TRUE(o.out.isEmpty()) << shown(o);
        const std::vector<traced_frame> frames = bench.stop_sim();
        ASSERT_EQ(frames.size(), 5u);
        EXPECT_EQ(frames[3].name, "timing_read");
        EXPECT_EQ(frames[4].bytes[0], 0x0F);
        EXPECT_EQ(frames[4].bytes[1], 0x00);
    }
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    const QString target = bench.file("no-such-folder/set.bin");
    const zova3_outcome o = bench.run({"timing", "save", target});
    EXPECT_EQ(o.exit_code, 1) << shown(o);
    EXPECT_TRUE(o.err.contains(target)) << shown(o);
    EXPECT_FALSE(QFile::exists(target));
}

// The unit misses only its reply to the enter frame: the zeros in its place
// are no base, so nothing is read or written at addresses taken from them.
class zova3_timing_in_process : public testing_support::virtual_unit_test {};

TEST_F(zova3_timing_in_process, a_missing_reply_to_the_enter_frame_is_no_base)
{
    for (const QStringList& arguments : {QStringList{"timing", "set", "h2pos=1000"}, QStringList{"timing", "show"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        sim::place_timing_area(unit.timing, base);
        unit.log.clear();
        // Frame 1 is the presence query, frame 2 the enter frame.
        unit.trace = [&](const std::string&) { unit.opt.silent = unit.log.size() == 2; };
        const cli::parse_result parsed = cli::parse(arguments);
        ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_NE(out, nullptr);
        ASSERT_NE(err, nullptr);
        cli::console c{out, err, false};
        const int code = cli::run(*parsed.ok, c);
        const long printed = std::ftell(out);
        std::fclose(out);
        std::fclose(err);
        unit.trace = nullptr;
        unit.opt.silent = false;

        EXPECT_EQ(code, cli::exit_failed);
        EXPECT_EQ(printed, 0);
        const auto frames = commands();
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[1][0], 0x0F);
        EXPECT_EQ(frames[1][1], 0x01);
        EXPECT_EQ(frames[2][0], 0x0F);  // the access is left
        EXPECT_EQ(frames[2][1], 0x00);
        EXPECT_TRUE(unit.timing.writes.empty());
    }
}

// A picture served from a file whose width is not a multiple of 4: the saved
// picture holds it pixel for pixel, and the columns beyond it are black.
TEST(zova3_capture, saved_picture_equals_the_served_one_pixel_for_pixel)
{
    zova3_bench bench;
    constexpr int width = 250;  // H = 243: 256 pixels on the wire, 252 kept
    constexpr int height = 120;
    QImage served(width, height, QImage::Format_RGB888);
    QRandomGenerator random(20261211);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            served.setPixel(x, y, random.generate() & 0xFFFFFF);
        }
    }
    ASSERT_TRUE(served.save(bench.file("served.png")));
    ASSERT_TRUE(bench.start_sim({"--picture", bench.file("served.png")}));

    const zova3_outcome bmp = bench.run({"capture", "-o", bench.file("frame.bmp")});
    ASSERT_EQ(bmp.exit_code, 0) << shown(bmp);
    const zova3_outcome png = bench.run({"capture", "--freeze-only", "-o", bench.file("frame.PNG")});
    ASSERT_EQ(png.exit_code, 0) << shown(png);

    const QByteArray file = read_all(bench.file("frame.bmp"));
    constexpr int kept = 252;
    ASSERT_EQ(file.size(), 54 + kept * height * 3);
    EXPECT_EQ(file.left(2), "BM");
    const QImage png_image(bench.file("frame.PNG"), "PNG");
    ASSERT_EQ(png_image.size(), QSize(kept, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < kept; ++x) {
            const int at = 54 + (y * kept + x) * 3;
            const QRgb bmp_pixel = qRgb(static_cast<std::uint8_t>(file[at + 2]),
                                        static_cast<std::uint8_t>(file[at + 1]), static_cast<std::uint8_t>(file[at]));
            const QRgb expected = x < width ? served.pixel(x, y) : qRgb(0, 0, 0);
            ASSERT_EQ(bmp_pixel, expected) << x << "," << y;
            ASSERT_EQ(png_image.pixel(x, y), expected) << x << "," << y;
        }
    }

    const auto runs = testing_support::runs_of(bench.stop_sim());
    ASSERT_EQ(runs.size(), 2u);
    for (std::size_t run : {0, 1}) {
        const std::uint8_t restored = run == 0 ? 0x00 : 0x01;  // --freeze-only keeps the picture frozen
        std::vector<bytes8> expected{
            presence, {0x14, 0, 0, 0, 0, 0, 0, 0}, {0x16, 0x01, 0, 0, 0, 0, 0, 0}, {0x14, 0x01, 0, 0, 0, 0, 0, 0}};
        for (int y = 0; y < height; ++y) {
            expected.push_back({0x15, 12, 0, 0, 0, 0, 0, 0});
        }
        expected.push_back({0x16, restored, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(bytes_of(runs[run]), expected) << "run " << run;
    }
}

TEST(zova3_capture, a_unit_that_cannot_capture_fails_and_writes_nothing)
{
    struct refusal {
        QStringList sim_options;
        const char* cause;
        std::vector<bytes8> frames;
    };
    const refusal cases[] = {
        {{"--fpga", "1"}, "FPGA SELECT", {presence, {0x14, 0, 0, 0, 0, 0, 0, 0}}},
        {{"--no-signal"},
         "no input picture",
         {presence,
          {0x14, 0, 0, 0, 0, 0, 0, 0},
          {0x16, 0x01, 0, 0, 0, 0, 0, 0},
          {0x14, 0x01, 0, 0, 0, 0, 0, 0},
          {0x16, 0x00, 0, 0, 0, 0, 0, 0}}},
    };
    for (const refusal& c : cases) {
        zova3_bench bench;
        ASSERT_TRUE(bench.start_sim(c.sim_options));
        const zova3_outcome o = bench.run({"capture", "-o", bench.file("frame.bmp")});
        EXPECT_EQ(o.exit_code, 1) << shown(o);
        EXPECT_TRUE(o.err.contains(c.cause)) << shown(o);
        EXPECT_FALSE(QFile::exists(bench.file("frame.bmp")));
        EXPECT_EQ(bytes_of(bench.stop_sim()), c.frames);
    }
    zova3_bench bench;
    const zova3_outcome o = bench.run({"capture", "-o", bench.file("frame.bmp")});
    EXPECT_EQ(o.exit_code, 3) << shown(o);
}

}  // namespace

namespace {

// Ctrl-C during a read-out ends it after the line, gives the unit its live
// picture back and writes no file.
TEST(zova3_capture, an_interrupt_ends_the_read_out_and_restores_the_picture)
{
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim({"--picture-size", "1977x1289"}));
    const std::unique_ptr<QProcess> p = bench.launch({"capture", "-o", bench.file("frame.bmp")});
    QString seen;
    ASSERT_TRUE(zova3_bench::read_until(*p, seen, "capture: 10%")) << seen.toStdString();
    ::kill(static_cast<pid_t>(p->processId()), SIGINT);
    const zova3_outcome o = zova3_bench::finish(*p, seen);
    EXPECT_EQ(o.exit_code, 1) << shown(o);
    EXPECT_TRUE(o.err.contains("interrupted")) << shown(o);
    EXPECT_FALSE(QFile::exists(bench.file("frame.bmp")));
    const std::vector<traced_frame> frames = bench.stop_sim();
    ASSERT_FALSE(frames.empty());
    std::size_t lines = 0;
    for (const traced_frame& f : frames) {
        lines += f.name == "line_read";
    }
    EXPECT_LT(lines, 1299u);
    EXPECT_GT(lines, 0u);
    EXPECT_EQ(frames.back().bytes, (bytes8{0x16, 0x00, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
