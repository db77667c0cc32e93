/*
 * Tests the flash download path against a simulated unit: how an address range is split into
 * erases, how a region is announced and streamed, how the checksum is requested and polled, and
 * how file, image and HEX downloads report their results and failures. Each test drives the flash
 * functions through the flash_test fixture, then reads back what the unit logged, split into
 * command frames and data frames, and the bytes the simulated flash now holds. The helper
 * functions build the expected command frames byte by byte, so a test can state its expectation as
 * a list of frames. Tests that reuse the unit clear its log first so that earlier frames do not
 * count.
 */
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>

#include "desktop/twips.h"
#include "desktop/unit_texts.h"
#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "flash/command_file.h"
#include "flash_fixture.h"
#include "sim/flash.h"
#include "sim/flash_options.h"

namespace {

using flash_testing::flash_test;
using flash_testing::pattern;
using flash_testing::text_log;
using testing_support::bytes;

// Expected erase command: the code, a zero byte, the address's low three bytes low byte first,
// then three fixed trailing bytes. Only bits 0 to 23 of the address are kept, which is why
// 0x10F8000 and 0xF8000 give the same frame. For example, code 0x04 at 0xF8000 gives 04 00 00 80
// 0F followed by the trailing bytes.
sim::frame erase_frame(int code, std::uint32_t a)
{
    return bytes({code, 0, int(a & 0xFF), int((a >> 8) & 0xFF), int((a >> 16) & 0xFF), 0x55, 0xAA, 0x55});
}
// Block erase frame; the erase tests count frames whose first byte is 0x05 as blocks.
sim::frame block(std::uint32_t a)
{
    return erase_frame(0x05, a);
}
// Sector erase frame, code 0x04; consecutive sectors in the expected lists step by 0x1000.
sim::frame sector(std::uint32_t a)
{
    return erase_frame(0x04, a);
}
// Expected command carrying an address and a length, each as three bytes low byte first; in these
// tests code 0x01 is the write announcement and 0x06 the checksum request. For example,
// flash_frame(0x01, 0xE8000, 24) gives 01 00 00 80 0E 18 00 00; a length of 16 MiB or more loses
// its high bits.
sim::frame flash_frame(int code, std::uint32_t a, std::uint32_t n)
{
    return bytes({code, 0, int(a & 0xFF), int((a >> 8) & 0xFF), int((a >> 16) & 0xFF), int(n & 0xFF),
                  int((n >> 8) & 0xFF), int((n >> 16) & 0xFF)});
}
// An empty frame; each status poll after a checksum request appears in the command log equal to
// it.
const sim::frame poll{};

// Upper-case hex with no padding, so 0xAB gives "AB"; the result texts pad only the first sum,
// which the tests do with rightJustified.
QString hex(unsigned v)
{
    return QString::number(v, 16).toUpper();
}

// ---- The protocol ----

TEST_F(flash_test, erase_plans_leave_the_last_32k_to_sectors)
{
    // One region to erase and the erase frames it must produce, in order.
    struct erase_case {
        std::uint32_t address;
        std::uint32_t length;
        std::vector<sim::frame> frames;
    };
    // A whole MiB at 0x100000: 31 blocks of 0x8000 reach 0x1F8000, since 31 × 0x8000 = 0xF8000,
    // and the last 32 KiB goes as eight sectors of 0x1000.
    std::vector<sim::frame> one_mib;
    for (std::uint32_t k = 0; k < 31; ++k) {
        one_mib.push_back(block(0x100000 + k * 0x8000));
    }
    for (std::uint32_t j = 0; j < 8; ++j) {
        one_mib.push_back(sector(0x1F8000 + j * 0x1000));
    }
    // In every case here, blocks are used only while more than 32 KiB remains, and the rest goes
    // as sectors. Exactly 32768 bytes is eight sectors, 32776 is one block plus a single sector
    // for the 8 bytes past it, and 65536 is one block plus eight sectors.
    const std::vector<erase_case> cases{
        {0xF8000, 8, {sector(0xF8000)}},
        {0x1F1000, 4088, {sector(0x1F1000)}},
        {0xE8000,
         32768,
         {sector(0xE8000), sector(0xE9000), sector(0xEA000), sector(0xEB000), sector(0xEC000), sector(0xED000),
          sector(0xEE000), sector(0xEF000)}},
        {0xE8000, 32776, {block(0xE8000), sector(0xF0000)}},
        {0xE8000,
         65536,
         {block(0xE8000), sector(0xF0000), sector(0xF1000), sector(0xF2000), sector(0xF3000), sector(0xF4000),
          sector(0xF5000), sector(0xF6000), sector(0xF7000)}},
        {0x100000, 0x100000, one_mib},
        // Bits above bit 23 are not sent.
        {0x10F8000, 8, {sector(0xF8000)}},
        // Nothing to write erases nothing.
        {0xE8000, 0, {}},
    };
    // Each case starts from an empty log, so only its own erase frames are compared.
    for (const erase_case& c : cases) {
        unit.log.clear();
        int blocks_reported = 0;
        // The callback must run once per block erase; sectors are not reported to it.
        flash::erase_region(c.address, c.length, [&] { ++blocks_reported; });
        EXPECT_EQ(commands(), c.frames) << std::hex << c.address << " " << c.length;
        // Blocks among the expected frames, found by their 0x05 code.
        const auto blocks =
            std::count_if(c.frames.begin(), c.frames.end(), [](const sim::frame& f) { return f[0] == 0x05; });
        EXPECT_EQ(blocks_reported, blocks);
        // The plan that the package check and update --check cost a write by
        // is the one the erase follows.
        const flash::region_plan plan = flash::plan_region(c.address, c.length);
        // plan_region must give the same block count and the same number of erases as the frames
        // erase_region sent.
        EXPECT_EQ(plan.blocks, static_cast<std::uint32_t>(blocks));
        EXPECT_EQ(plan.erases(), c.frames.size());
    }
}

// 32760 bytes is 4095 frames of 8 bytes. The source is asked for each frame by its byte offset (0,
// 8, 16, ... 32752) and fills the frame from the pattern.
TEST_F(flash_test, write_region_announces_the_region_and_streams_it_unacknowledged)
{
    const auto content = pattern(32760, 1);
    std::vector<std::uint32_t> offsets;
    // Erasing first lets the written bytes be read back from the simulated flash; clearing the log
    // afterwards leaves only the write's own frames.
    flash::erase_region(0xF8000, 32760);
    unit.log.clear();
    EXPECT_TRUE(flash::write_region(0xF8000, 32760, [&](std::uint32_t n, std::span<std::uint8_t, 8> out) {
        offsets.push_back(n);
        std::copy_n(content.begin() + n, 8, out.begin());
        return true;
    }));
    // A single command, the announcement of address 0xF8000 and length 0x7FF8 (32760); the data
    // frames follow without any further command.
    EXPECT_EQ(commands(), (std::vector<sim::frame>{bytes({0x01, 0x00, 0x00, 0x80, 0x0F, 0xF8, 0x7F, 0x00})}));
    EXPECT_EQ(data_frames().size(), 4095u);
    EXPECT_EQ(offsets.front(), 0u);
    EXPECT_EQ(offsets[2], 16u);
    EXPECT_EQ(offsets.back(), 32752u);
    EXPECT_EQ(sim::flash_bytes(unit, 0xF8000, 32760), content);
    // The data stream has ended by the time write_region returns.
    EXPECT_FALSE(devicelink::data_stream_active());
}

// A 32-byte region is four frames. The source returns true only for offset 0; at offset 8 it fills
// the frame but returns false, and that frame and the two after it go out as 0xFF. The unit still
// gets all four announced frames, and write_region returns false.
TEST_F(flash_test, a_source_that_gives_up_still_completes_the_announced_frames)
{
    EXPECT_FALSE(flash::write_region(0xF8000, 32, [](std::uint32_t n, std::span<std::uint8_t, 8> out) {
        std::fill(out.begin(), out.end(), 0x12);
        return n < 8;
    }));
    EXPECT_EQ(data_frames(), (std::vector<sim::frame>{bytes({0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12}),
                                                      bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
                                                      bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
                                                      bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}));
    EXPECT_FALSE(devicelink::data_stream_active());
    // The link takes commands again.
    devicelink::build::presence_query();
    // A presence query written after the failed stream must be logged as a command with code 0x02.
    devicelink::write_report(devicelink::command_frame);
    EXPECT_EQ(commands().back()[0], 0x02);
}

// The request is code 0x06 for 4088 bytes (0xFF8) at 0x1F1000. With the sum ready after 0 or 3
// unready polls, the log holds the request and then not_ready + 1 polls. command_frame still holds
// the request afterwards, so the polls do not overwrite it.
TEST_F(flash_test, checksum_polls_until_ready_and_keeps_the_request_in_the_frame)
{
    QString error;
    // The whole 2 MiB flash is loaded with a pattern, so the checksum is taken over known bytes.
    ASSERT_TRUE(sim::load_flash(unit, write_file("image", pattern(0x200000, 3)).toStdString(), error));
    const sim::frame request = bytes({0x06, 0x00, 0x00, 0x10, 0x1F, 0xF8, 0x0F, 0x00});
    for (std::uint32_t not_ready : {0u, 3u}) {
        unit.log.clear();
        unit.flash.polls_before_ready = not_ready;
        EXPECT_EQ(flash::read_checksum(0x1F1000, 4088), sim::flash_sum(unit, 0x1F1000, 4088));
        std::vector<sim::frame> expected{request};
        expected.insert(expected.end(), not_ready + 1, poll);
        EXPECT_EQ(commands(), expected);
        EXPECT_EQ(devicelink::command_frame, request);
    }
}

// With a 40 ms limit and a unit that never becomes ready, read_checksum returns no value after at
// least the limit and well under five seconds. More than two commands shows that it polled
// repeatedly.
TEST_F(flash_test, the_status_poll_gives_up_after_its_bound)
{
    flash::set_status_poll_limit_for_tests(std::chrono::milliseconds(40));
    unit.flash.never_ready = true;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(flash::read_checksum(0xE8000, 8).has_value());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(40));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_GT(commands().size(), 2u);
}

// ---- File downloads ----

TEST_F(flash_test, download_f_pads_the_last_group_and_verifies)
{
    // 20 bytes is padded with zeros to 24, the next multiple of 8: one sector erase, an
    // announcement of 24 bytes, then a checksum request and one poll.
    const auto content = pattern(20, 2);
    const QString path = write_file("app.bin", content);
    text_log texts(status);
    flash::flash_address = 0xE8000;
    EXPECT_TRUE(flash::download_f(screen, files::encode_path(path)).ok);

    // The checksum request covers the file's 20 bytes, not the 24 written.
    EXPECT_EQ(commands(), (std::vector<sim::frame>{sector(0xE8000), flash_frame(0x01, 0xE8000, 24),
                                                   flash_frame(0x06, 0xE8000, 20), poll}));
    auto sent = content;
    sent.resize(24, 0x00);
    EXPECT_EQ(data_bytes(), sent);
    EXPECT_EQ(sim::flash_bytes(unit, 0xE8000, 24), sent);
    // The texts shown on the status label in turn during the download.
    EXPECT_EQ(texts.texts, (std::vector<QString>{path + "  Download", "Download End", "check sum start"}));
    // The expected sum is the plain sum of the file's bytes; 20 bytes cannot pass 0xFFFF, so no
    // masking is needed here.
    unsigned sum = 0;
    for (auto b : content) {
        sum += b;
    }
    EXPECT_EQ(result.text(),
              QString("Check sum=%1  Write OK  rom=%2 file=%2").arg(hex(sum).rightJustified(4, '0'), hex(sum)));
}

// 65536 bytes at 0xE8000 erases one block and then eight sectors, yet "Erace" is shown only once,
// as the first status text.
TEST_F(flash_test, a_64k_file_erases_one_block_and_shows_erace_once)
{
    const QString path = write_file("app.bin", pattern(65536, 4));
    text_log texts(status);
    flash::flash_address = 0xE8000;
    EXPECT_TRUE(flash::download_f(screen, files::encode_path(path)).ok);
    ASSERT_FALSE(texts.texts.empty());
    EXPECT_EQ(texts.texts.front(), "Erace");
    EXPECT_EQ(std::count(texts.texts.begin(), texts.texts.end(), QString("Erace")), 1);
    EXPECT_EQ(commands()[0], block(0xE8000));
    EXPECT_EQ(sim::flash_bytes(unit, 0xE8000, 65536), pattern(65536, 4));
}

TEST_F(flash_test, result_texts_pad_only_the_first_sum)
{
    // A single byte 0xAB: the first sum is padded to four digits, and the rom and file sums are
    // not.
    const QString path = write_file("one.bin", std::vector<std::uint8_t>{0xAB});
    flash::flash_address = 0xE8000;
    EXPECT_TRUE(flash::download_f(screen, files::encode_path(path)).ok);
    EXPECT_EQ(result.text(), "Check sum=00AB  Write OK  rom=AB file=AB");

    // A screen built with the adjust texts on the status label reports the same result there, with
    // its own wording.
    desktop::flash_screen adjust{&status, &status, nullptr, desktop::flash_texts::adjust};
    EXPECT_TRUE(flash::download_f(adjust, files::encode_path(path)).ok);
    EXPECT_EQ(status.text(), "Chack sum=00AB  Write OK  rom=AB file=AB");
}

TEST_F(flash_test, a_corrupted_byte_shows_write_error_and_returns_false)
{
    const auto content = pattern(4000, 5);
    const QString path = write_file("app.bin", content);
    // corrupt_address makes the simulated flash hold a wrong byte at offset 123, so the unit's sum
    // differs from the file's.
    unit.flash.corrupt_address = 0xE8000 + 123;
    flash::flash_address = 0xE8000;
    const flash::outcome got = flash::download_f(screen, files::encode_path(path));
    EXPECT_FALSE(got.ok);
    // 4000 bytes can sum past 0xFFFF, and the file sum is compared and shown as its low 16 bits.
    unsigned sum = 0;
    for (auto b : content) {
        sum += b;
    }
    const unsigned rom = sim::flash_sum(unit, 0xE8000, 4000);
    ASSERT_NE(rom, sum & 0xFFFF);
    EXPECT_EQ(got.kind, flash::failure::mismatch);
    EXPECT_EQ(got.unit_sum, rom);
    EXPECT_EQ(got.file_sum, sum & 0xFFFF);
    EXPECT_EQ(result.text(), QString("Write error  rom=%1 file=%2").arg(hex(rom), hex(sum & 0xFFFF)));
}

// In each case nothing reaches the unit and the result label is left alone. An empty path leaves
// even the status text unchanged, while a missing file, an empty file and a directory all show the
// open error.
TEST_F(flash_test, unreadable_files_send_nothing)
{
    struct refused_case {
        QString path;
        QString status_text;
    };
    const QString open_error = QStringLiteral("ファイル オープン　エラー");
    for (const refused_case& c :
         {refused_case{"", "before"}, refused_case{dir.filePath("missing.bin"), open_error},
          refused_case{write_file("empty.bin", QByteArray()), open_error}, refused_case{dir.path(), open_error}}) {
        status.setText("before");
        result.setText("before");
        EXPECT_FALSE(flash::download_f(screen, files::encode_path(c.path)).ok);
        EXPECT_EQ(status.text(), c.status_text) << c.path.toStdString();
        EXPECT_EQ(result.text(), "before");
        EXPECT_TRUE(unit.log.empty());
    }
    // The failed open does not create the missing file.
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.bin")));
}

TEST_F(flash_test, a_file_over_1_mib_is_written_and_checked_for_its_first_mib)
{
    // 0x100005 bytes at 0x200000: the announcement and the checksum request each cover exactly
    // 0x100000 bytes, that is 131072 frames of 8. The byte at 0x300000, just past that MiB, stays
    // 0xFF.
    const auto content = pattern(0x100005, 6);
    const QString path = write_file("big.bin", content);
    flash::flash_address = 0x200000;
    EXPECT_TRUE(flash::download_f(screen, files::encode_path(path)).ok);
    const auto c = commands();
    EXPECT_EQ(std::count(c.begin(), c.end(), flash_frame(0x01, 0x200000, 0x100000)), 1);
    EXPECT_EQ(std::count(c.begin(), c.end(), flash_frame(0x06, 0x200000, 0x100000)), 1);
    EXPECT_EQ(data_frames().size(), 131072u);
    EXPECT_EQ(sim::flash_byte(unit, 0x300000), 0xFF);
}

TEST_F(flash_test, a_file_that_shrinks_while_sent_fails_and_ends_the_stream)
{
    const QString path = write_file("app.bin", pattern(200000, 7));
    // The zero-delay timer shrinks the file to 1000 bytes, and the test expects it to fire while
    // the download is in progress. All 25000 announced frames (200000 / 8) still go out, ending in
    // 0xFF frames. The stream is closed, no checksum is requested and the open error is shown.
    QTimer::singleShot(0, [&] { QFile(path).resize(1000); });
    flash::flash_address = 0x100000;
    EXPECT_FALSE(flash::download_f(screen, files::encode_path(path)).ok);
    EXPECT_EQ(status.text(), QStringLiteral("ファイル オープン　エラー"));
    EXPECT_EQ(data_frames().size(), 25000u);
    EXPECT_EQ(data_frames().back(), bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(devicelink::data_stream_active());
    EXPECT_EQ(commands().back()[0], 0x01);  // no checksum request
}

TEST_F(flash_test, an_unanswered_status_poll_fails_like_a_mismatch)
{
    // Both ways of never getting a ready answer, under a 30 ms poll limit, must give
    // failure::not_ready.
    flash::set_status_poll_limit_for_tests(std::chrono::milliseconds(30));
    const QString path = write_file("zeros.bin", std::vector<std::uint8_t>(8, 0));
    for (bool unplugged : {true, false}) {
        SCOPED_TRACE(unplugged);
        unit.log.clear();
        unit.frames_received = 0;
        // Unplugged after erase, write_start, the data frame and the request;
        // or plugged in with a sum that never becomes ready.
        unit.opt.stop_after_frames = unplugged ? 4 : 0;
        unit.flash.never_ready = !unplugged;
        flash::flash_address = 0xE8000;
        const flash::outcome got = flash::download_f(screen, files::encode_path(path));
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.kind, flash::failure::not_ready);
        // Both sums are 0 here: only the missing answer makes it an error.
        EXPECT_EQ(result.text(), "Write error  rom=0 file=0");
    }
}

// Each case unplugs the simulated unit at a chosen point and expects the download to stop there:
// no further frames of any kind, failure::lost_unit, the lost-unit text and a closed stream.
TEST_F(flash_test, a_lost_unit_stops_the_download_at_once)
{
    const QString path = write_file("app.bin", pattern(65536, 9));
    struct lost_case {
        const char* name;
        std::function<flash::outcome()> run;
        std::uint32_t data_frames_before;  // the unit goes after this many data frames
        std::vector<sim::frame> commands;
    };
    // The 64 KiB file's erase is one block at 0xE8000 and then eight sectors from 0xF0000 to
    // 0xF7000, as the erase plan gives for 65536 bytes; the announcement follows.
    std::vector<sim::frame> erase_64k{block(0xE8000)};
    for (std::uint32_t a = 0xF0000; a < 0xF8000; a += 0x1000) {
        erase_64k.push_back(sector(a));
    }
    std::vector<sim::frame> write_64k = erase_64k;
    write_64k.push_back(flash_frame(0x01, 0xE8000, 65536));
    // The image download erases the eight sectors from 0xF8000 to 0xFFFFF and announces 32760
    // bytes.
    std::vector<sim::frame> write_image;
    for (std::uint32_t a = 0xF8000; a < 0x100000; a += 0x1000) {
        write_image.push_back(sector(a));
    }
    write_image.push_back(flash_frame(0x01, 0xF8000, 32760));
    const auto file = [&] {
        flash::flash_address = 0xE8000;
        return flash::download_f(screen, files::encode_path(path));
    };
    const auto image = [&] {
        flash::flash_address = 0xF8000;
        return flash::bindownload(screen, "image");
    };
    // 8192 is 65536 / 8, the file's last data frame, so even a loss there must prevent the
    // checksum request.
    const std::vector<lost_case> cases{
        {"file, in the data", file, 100, write_64k},
        {"file, at the last data frame", file, 8192, write_64k},
        {"image, in the data", image, 1000, write_image},
        // Gone after the first erase: no further erase, no write.
        {"file, while erasing", file, 0, {block(0xE8000)}},
    };
    for (const lost_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Plugged in again, the unit starts afresh, out of the data it was cut off in.
        platform.plug_back(unit);
        unit.data_frames_left = 0;
        unit.log.clear();
        result.setText("before");
        std::uint32_t data = 0;
        // The hook looks at the last logged frame. A data frame is counted, and the unit is
        // unplugged when the count reaches data_frames_before; a command frame unplugs it only
        // when that number is 0, so the 0 case goes right after the first block erase.
        unit.trace = [&](const std::string&) {
            if (unit.log.back().data ? ++data == c.data_frames_before : c.data_frames_before == 0) {
                platform.unplug(unit);
            }
        };
        const flash::outcome got = c.run();
        // The hook captures this iteration's locals by reference, so it is removed before they go
        // out of scope.
        unit.trace = nullptr;
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.kind, flash::failure::lost_unit);
        EXPECT_EQ(data_frames().size(), c.data_frames_before);
        // No checksum request and no poll after the loss.
        EXPECT_EQ(commands(), c.commands);
        EXPECT_EQ(result.text(), desktop::lost_unit_text());
        EXPECT_FALSE(devicelink::data_stream_active());
    }
}

// ---- Image downloads ----

TEST_F(flash_test, bindownload_sends_32760_bytes_at_its_address)
{
    // The buffer is 0xFF up to 32760 and 0x11 beyond it. Only the first 32760 bytes are sent, so
    // the flash after them reads 0xFF, not 0x11.
    flash::image_buffer.fill(0xFF);
    std::fill(flash::image_buffer.begin() + 32760, flash::image_buffer.end(), 0x11);
    text_log texts(status);
    flash::flash_address = 0xF8000;
    EXPECT_TRUE(flash::bindownload(screen, "name.hex").ok);

    // Eight sector erases for the 32 KiB from 0xF8000, then the announcement and the checksum
    // request for 32760 bytes (0x7FF8), and one poll.
    std::vector<sim::frame> expected;
    for (std::uint32_t a = 0xF8000; a < 0x100000; a += 0x1000) {
        expected.push_back(sector(a));
    }
    expected.push_back(bytes({0x01, 0x00, 0x00, 0x80, 0x0F, 0xF8, 0x7F, 0x00}));
    expected.push_back(bytes({0x06, 0x00, 0x00, 0x80, 0x0F, 0xF8, 0x7F, 0x00}));
    expected.push_back(poll);
    EXPECT_EQ(commands(), expected);
    EXPECT_EQ(data_frames().size(), 4095u);
    EXPECT_EQ(sim::flash_bytes(unit, 0xF8000 + 32760, 8), std::vector<std::uint8_t>(8, 0xFF));
    // 32760 bytes of 0xFF sum to 8,353,800, which is 0x7F7808, shown as its low 16 bits 7808.
    EXPECT_EQ(result.text(), "Check sum=7808  Write OK  rom=7808 file=7808");
    // Unlike download_f, no "check sum start" text is shown.
    EXPECT_EQ(texts.texts, (std::vector<QString>{"name.hex  Download", "Download End"}));
    // The bar last moved at the 4080th frame, whose first byte is 32632.
    EXPECT_EQ(bar.width(), desktop::px(5000 * 32632 / 32760));
}

TEST_F(flash_test, bindownload_short_sends_4088_bytes)
{
    flash::image_buffer.fill(0xFF);
    flash::flash_address = 0x1F1000;
    // 4088 bytes at 0x1F1000 need a single sector erase. 4088 × 0xFF = 1,042,440, which is
    // 0xFE808, whose low 16 bits give E808.
    EXPECT_TRUE(flash::bindownload_short(screen, "short.hex").ok);
    EXPECT_EQ(commands(), (std::vector<sim::frame>{bytes({0x04, 0x00, 0x00, 0x10, 0x1F, 0x55, 0xAA, 0x55}),
                                                   bytes({0x01, 0x00, 0x00, 0x10, 0x1F, 0xF8, 0x0F, 0x00}),
                                                   bytes({0x06, 0x00, 0x00, 0x10, 0x1F, 0xF8, 0x0F, 0x00}), poll}));
    EXPECT_EQ(result.text(), "Check sum=E808  Write OK  rom=E808 file=E808");
}

// ---- HEX loaders ----

class hex_loader : public flash_test {
protected:
    // What the image download after a load sent.
    std::vector<std::uint8_t> sent() { return data_bytes(); }
    // The 32768-byte pattern that the HEX records are built from; img is a view of it for the
    // record builders.
    std::vector<std::uint8_t> image = pattern(32768, 8);
    std::span<const std::uint8_t> img{image};
};

TEST_F(hex_loader, only_the_first_section_is_taken)
{
    using flash_testing::data_records;
    using flash_testing::extended_address;
    struct section_case {
        QByteArray file;
        // The [first, end) offsets into the image that must appear in the sent bytes; everything
        // else must be zero.
        std::vector<std::pair<int, int>> taken;  // [first, end) ranges of the image
    };
    // Records before the first extended address record and after a second one are ignored, so only
    // 16 to 48 is taken. A file with no extended address record loads nothing. Of the records at
    // 0x7D70 and 0x7D80, only the first is taken, all 16 of its bytes.
    const std::vector<section_case> cases{
        {data_records(img, 0, 16, 16) + extended_address() + data_records(img, 16, 48, 16) + extended_address() +
             data_records(img, 48, 64, 16) + flash_testing::end_record,
         {{16, 48}}},
        {data_records(img, 0, 64, 16) + flash_testing::end_record, {}},
        // The limit: a record starting below it is taken whole.
        {extended_address() + data_records(img, 0x7D70, 0x7D90, 16) + flash_testing::end_record, {{0x7D70, 0x7D80}}},
    };
    for (const section_case& c : cases) {
        unit.log.clear();
        const QString path = write_file("image.hex", c.file);
        EXPECT_TRUE(flash::hex_f(screen, files::encode_path(path)).ok);
        // Each load starts from 32760 zeros, so the expected image is zeros plus the taken ranges.
        std::vector<std::uint8_t> expected(32760, 0);
        for (auto [first, end] : c.taken) {
            std::copy(image.begin() + first, image.begin() + end, expected.begin() + first);
        }
        EXPECT_EQ(sent(), expected);
        EXPECT_EQ(sim::flash_bytes(unit, 0xF8000, 32760), expected);
        // hex_f leaves flash_address at 0xF8000, where it downloaded.
        EXPECT_EQ(flash::flash_address, 0xF8000);
    }
}

TEST_F(hex_loader, offsets_at_or_above_the_limit_are_skipped)
{
    // Records at 0x7D80 and 0xFFF0 would land outside the image.
    QByteArray file = flash_testing::extended_address();
    const std::uint8_t sixteen[16]{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    file += flash_testing::record(0x7D80, 0, sixteen);
    file += flash_testing::record(0xFFF0, 0, sixteen);
    EXPECT_TRUE(flash::hex_f(screen, files::encode_path(write_file("high.hex", file))).ok);
    EXPECT_EQ(sent(), std::vector<std::uint8_t>(32760, 0));
}

TEST_F(hex_loader, record_kinds_by_loader)
{
    const std::uint8_t fourteen[14]{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    const std::uint8_t sixteen[16]{0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0A};
    QByteArray lower_0e = flash_testing::record(0x40, 0, fourteen);
    lower_0e = lower_0e.left(2) + "e" + lower_0e.mid(3);  // ":0e": the kind is compared exactly
    const QByteArray lower_digits = flash_testing::record(0x20, 0, sixteen).toLower();
    // The file holds a 14-byte record at 0x00, a 16-byte record at 0x20 written in lower-case
    // digits, and a 14-byte record at 0x40 whose length is written "0e".
    const QByteArray file = flash_testing::extended_address() + flash_testing::record(0x00, 0, fourteen) +
                            lower_digits + lower_0e + flash_testing::end_record;
    const QString path = write_file("kinds.hex", file);

    // hex_f takes only the 16-byte record: lower-case digits are accepted, and neither 14-byte
    // record is used.
    std::vector<std::uint8_t> expected(32760, 0);
    std::copy(std::begin(sixteen), std::end(sixteen), expected.begin() + 0x20);
    EXPECT_TRUE(flash::hex_f(screen, files::encode_path(path)).ok);
    EXPECT_EQ(sent(), expected);

    // hex_f_short also takes the 14-byte record written ":0E" at 0x00, still ignores the ":0e"
    // one, and sends 4088 bytes to 0x1F1000.
    unit.log.clear();
    std::copy(std::begin(fourteen), std::end(fourteen), expected.begin());
    expected.resize(4088);
    EXPECT_TRUE(flash::hex_f_short(screen, files::encode_path(path)).ok);
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(commands()[1], bytes({0x01, 0x00, 0x00, 0x10, 0x1F, 0xF8, 0x0F, 0x00}));
    EXPECT_EQ(sim::flash_bytes(unit, 0x1F1000, 4088), expected);
}

TEST_F(hex_loader, malformed_files_are_refused_before_anything_is_sent)
{
    const std::uint8_t sixteen[16]{};
    const QByteArray good = flash_testing::record(0, 0, sixteen);  // ":10000000" + 32 zeros + "F0\r\n"
    // Four bad lines: a non-hex digit, a 17th data byte in a 16-byte record, a wrong checksum
    // digit and a line with no leading colon.
    QByteArray bad_digit = good;
    bad_digit[12] = 'G';
    QByteArray extra_pair = good;
    extra_pair.insert(good.size() - 4, "00");  // 17 bytes in a ":10" record
    QByteArray bad_sum = good;
    // good.size() - 3 is the checksum's second digit, just before the CR LF.
    bad_sum[good.size() - 3] = '1';
    for (const QByteArray& line : {bad_digit, extra_pair, bad_sum, QByteArray("10000000\r\n")}) {
        // The 0x33 fill shows whether the buffer was touched. Each refused file must leave it as
        // it was, so it is not cleared before the whole file is accepted.
        flash::image_buffer.fill(0x33);
        status.setText({});
        const QString path =
            write_file("bad.hex", flash_testing::extended_address() + line + flash_testing::end_record);
        EXPECT_FALSE(flash::hex_f(screen, files::encode_path(path)).ok) << line.toStdString();
        EXPECT_EQ(status.text(), QStringLiteral("ファイル オープン　エラー"));
        EXPECT_TRUE(unit.log.empty());
        EXPECT_EQ(flash::image_buffer[0], 0x33);
    }
    // The short loader refuses a missing file the same way.
    EXPECT_FALSE(flash::hex_f_short(screen, files::encode_path(dir.filePath("missing.hex"))).ok);
    EXPECT_EQ(status.text(), QStringLiteral("ファイル オープン　エラー"));
    EXPECT_TRUE(unit.log.empty());
}

TEST_F(hex_loader, files_that_are_no_hex_image_are_refused_before_reading)
{
    using flash::file_fault;
    // valid holds an extended address record and two 16-byte records, with no end record.
    const QByteArray valid = flash_testing::extended_address() + flash_testing::data_records(img, 0, 32, 16);
    QByteArray at_limit = valid;
    // Padded with blank lines, which are accepted, to exactly hex_file_limit bytes.
    at_limit += QByteArray(flash::hex_file_limit - at_limit.size(), '\n');
    const QString over = write_file("over.hex", valid);
    // One byte over the limit.
    ASSERT_TRUE(QFile(over).resize(flash::hex_file_limit + 1));
    const QString huge = write_file("huge.hex", valid);  // 2 GiB, sparse
    ASSERT_TRUE(QFile(huge).resize(std::int64_t{2} << 30));
    const QString fifo = dir.filePath("fifo.hex");
    // A FIFO is not a regular file. Opening one for reading blocks until a writer appears, so this
    // case passes only if the loader refuses it by its type without reading it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A 601-character record after valid lines is refused as malformed.
    const QString long_line = write_file("long.hex", valid + ":" + QByteArray(600, '0') + "\r\n");

    struct limit_case {
        QString path;
        file_fault cause;
    };
    // Every case is a file fault with its own cause, the open error text, nothing sent and the
    // buffer untouched.
    for (const limit_case& c : {limit_case{over, file_fault::too_large}, limit_case{huge, file_fault::too_large},
                                limit_case{fifo, file_fault::not_regular}, limit_case{long_line, file_fault::malformed},
                                limit_case{dir.filePath("missing.hex"), file_fault::missing}}) {
        flash::image_buffer.fill(0x33);
        status.setText({});
        const flash::outcome got = flash::hex_f(screen, files::encode_path(c.path));
        EXPECT_FALSE(got.ok) << c.path.toStdString();
        EXPECT_EQ(got.kind, flash::failure::file);
        EXPECT_EQ(got.cause, c.cause) << c.path.toStdString();
        EXPECT_EQ(status.text(), QStringLiteral("ファイル オープン　エラー"));
        EXPECT_TRUE(unit.log.empty());
        EXPECT_EQ(flash::image_buffer[0], 0x33);
    }

    // A file of exactly the limit still loads.
    EXPECT_TRUE(flash::hex_f(screen, files::encode_path(write_file("limit.hex", at_limit))).ok);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 32, sent().begin()));
}

TEST_F(hex_loader, blank_lines_and_line_ends_are_accepted)
{
    // Blank lines, LF-only endings and a final CR LF are all accepted together.
    QByteArray file = flash_testing::extended_address() + "\r\n\n" + flash_testing::data_records(img, 0, 32, 16);
    file.replace("\r\n", "\n");
    file += "\r\n" + flash_testing::end_record;
    EXPECT_TRUE(flash::hex_f(screen, files::encode_path(write_file("lf.hex", file))).ok);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 32, sent().begin()));
}

TEST_F(hex_loader, each_load_starts_from_zeros_and_an_empty_path_sends_the_buffer)
{
    using flash_testing::data_records;
    // A full load of 32752 bytes, then a short load of 256 bytes: the short image holds zeros past
    // 256, not bytes left over from the first load.
    EXPECT_TRUE(flash::hex_f(screen, files::encode_path(write_file("full.hex", flash_testing::extended_address() +
                                                                                   data_records(img, 0, 32752, 16))))
                    .ok);
    unit.log.clear();
    EXPECT_TRUE(
        flash::hex_f_short(screen, files::encode_path(write_file(
                                       "part.hex", flash_testing::extended_address() + data_records(img, 0, 256, 16))))
            .ok);
    std::vector<std::uint8_t> expected(4088, 0);
    std::copy_n(image.begin(), 256, expected.begin());
    EXPECT_EQ(sent(), expected);

    unit.log.clear();
    // With an empty path nothing is loaded and the buffer is sent as it is; commands()[8] is the
    // announcement after the eight sector erases.
    flash::image_buffer.fill(0x5A);
    EXPECT_TRUE(flash::hex_f(screen, "").ok);
    EXPECT_EQ(sent(), std::vector<std::uint8_t>(32760, 0x5A));
    EXPECT_EQ(commands()[8], bytes({0x01, 0x00, 0x00, 0x80, 0x0F, 0xF8, 0x7F, 0x00}));
    EXPECT_EQ(status.text(), "Download End");
}

// Where a command file may go: nowhere its bytes, or the whole blocks and
// sectors the unit erases for them, would touch the HEX image's block
// (0xF8000 to 0xFFFFF) or the short image (0x1F1000, 4088 bytes).
TEST(command_file_region, keeps_off_the_firmware)
{
    // An address, a byte count, and whether reaches_firmware must say that the range touches the
    // image or the short image.
    struct region_case {
        std::uint32_t address;
        std::uint32_t bytes;
        bool reaches;
    };
    const region_case cases[] = {
        {0xE8000, 1, false},         {0xE8000, 65536, false},  // the whole room up to the image
        {0xE8000, 65537, true},      {0xE8000, 921654, true},
        {0xF7000, 4096, false},  // the last sector below the image
        {0xF7FF8, 8, false},     // its last frame
        {0xF7FF8, 9, true},      // one byte more needs the image's first sector
        {0xF8000, 8, true},          {0xFFFF8, 8, true},
        {0x100000, 4096, false},    // above the image's block
        {0xF0000, 0x8000, false},   // a block erase just below
        {0xF4000, 0x8000, true},    // its sectors run into the image
        {0x1F4000, 0x10000, true},  // its first block erase clears 0x1F0000 to 0x1F7FFF
        {0x1F0000, 0x1000, false},   {0x1F0FF8, 16, true},
        {0x1F1FF0, 8, true},                                     // inside the short image
        {0x1F1FF8, 8, true},                                     // past its 4088 bytes, but in the sector erased for it
        {0x1F2000, 4096, false},     {0x1E8000, 0x10000, true},  // crosses the short image
        {0x200000, 0x100000, false}, {0xE8000, 0, false},
    };
    // On a failure the address and count are printed in hex; the zero-byte case at 0xE8000 reaches
    // nothing.
    for (const region_case& c : cases) {
        EXPECT_EQ(flash::reaches_firmware(c.address, c.bytes), c.reaches) << std::hex << c.address << " + " << c.bytes;
    }
}

}  // namespace
