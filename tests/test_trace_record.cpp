// Recording a session and reading it back: the recorder wrapped around a
// scripted platform, driven by the device link, and the reader on the file.
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop/startup.h"
#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/trace/json_reader.h"
#include "devicelink/trace/json_writer.h"
#include "devicelink/trace/qt/recording.h"
#include "devicelink/trace/recording_platform.h"
#include "devicelink/trace/trace_file.h"
#include "support/fake_platform.h"
#include "support/link_session.h"
#include "support/zova3_bench.h"

namespace {

namespace trace = devicelink::trace;
using testing_support::fake_platform;

// The scripted platform, with a switch that makes the interface gone.
class unpluggable final : public devicelink::hid_platform {
public:
    // Keeps a reference rather than a copy, so the fake_platform must outlive this wrapper; in the
    // first test the wrapper lives in an inner block and the fake outlives it.
    explicit unpluggable(fake_platform& inner) : inner_(inner) {}
    // Once set, write and read fail without reaching the inner platform, while listing, opening,
    // attributes and closing still pass through, so only report traffic sees the interface as
    // gone.
    bool gone = false;
    std::vector<std::string> list_interfaces() override { return inner_.list_interfaces(); }
    int open(const std::string& p) override { return inner_.open(p); }
    int open_for_reading(const std::string& p) override { return inner_.open_for_reading(p); }
    bool get_attributes(int h, devicelink::hid_attributes& out) override { return inner_.get_attributes(h, out); }
    bool get_report_lengths(int h, devicelink::report_lengths& out) override
    {
        return inner_.get_report_lengths(h, out);
    }
    // The short-circuit matters: while gone, the inner write is never called, so nothing new lands
    // in the fake's written reports.
    bool write(int h, std::span<const std::uint8_t> r) override { return !gone && inner_.write(h, r); }
    int read(int h, std::span<std::uint8_t> b, int t) override { return gone ? -1 : inner_.read(h, b, t); }
    void discard_pending(int h) override { inner_.discard_pending(h); }
    void close(int h) override { inner_.close(h); }

private:
    fake_platform& inner_;
};

// Builds a report of `length` bytes from the leading bytes given and zero-fills the rest;
// report_of({0x00, 0x5A, 0x33}, 65) is those three bytes followed by 62 zeros. If more bytes than
// `length` are given, resize cuts them off.
std::vector<std::uint8_t> report_of(std::initializer_list<std::uint8_t> first, std::size_t length)
{
    std::vector<std::uint8_t> r(first);
    r.resize(length, 0);
    return r;
}

TEST(trace_record, a_session_through_the_link_reads_back_event_for_event)
{
    fake_platform fake;
    // An interface with other ids and 9/2 report lengths, listed first; the discover event must
    // still name it, but the header's unit must be the second one.
    fake.add("/dev/hidraw0", {0x046D, 0xC31C, 0x0110}, {9, 2});
    auto& unit = fake.add("/dev/hidraw1", {0x17A7, 0x0002, 0x0111}, {65, 65});
    unit.answers.push_back(report_of({0x00, 0x5A, 0x33}, 65));
    unit.answers.push_back({});  // the remote key gets no answer
    QTemporaryDir folder;
    const std::string path = folder.filePath("session.jsonl").toStdString();
    {
        // The block ends before trace::read, so the session, the recorder and the plug are
        // destroyed before the file is read; the checks below see what they leave on disk.
        unpluggable plug(fake);
        // Every platform call the link makes goes through the recorder, which passes it on to the
        // plug and writes an event for it to the file at path.
        devicelink::recording_platform recorder(plug, path);
        ASSERT_TRUE(recorder.active());
        testing_support::link_session session(recorder);
        devicelink::build::presence_query();
        devicelink::exchange();
        // With no answers left queued, the read_report_within(5) below ends in the timeout event
        // rather than an input report.
        unit.answers.clear();
        devicelink::build::remote_key(0x1B);
        devicelink::write_report(devicelink::command_frame);
        devicelink::read_report_within(5);
        // From here writes fail, so the set_freeze write below is recorded as an out event and
        // then a lost event, the last two kinds expected.
        plug.gone = true;
        devicelink::build::set_freeze(true);
        devicelink::write_report(devicelink::command_frame);
    }
    const trace::read_result read = trace::read(path);
    ASSERT_TRUE(read.ok) << read.error;
    const trace::file& f = *read.ok;
    EXPECT_EQ(f.head.major, trace::format_major);
    ASSERT_TRUE(f.head.unit);
    EXPECT_EQ(f.head.unit->path, "/dev/hidraw1");
    EXPECT_EQ(f.head.unit->vendor, 0x17A7);
    EXPECT_EQ(f.head.unit->product, 0x0002);
    EXPECT_EQ(f.head.unit->version, 0x0111);
    EXPECT_EQ(f.head.unit->input_length, 65);
    EXPECT_EQ(f.head.unit->output_length, 65);

    std::vector<trace::event_kind> kinds;
    for (const trace::event& e : f.events) {
        kinds.push_back(e.kind);
    }
    using k = trace::event_kind;
    // Pairs by origin: discover and found from the session's search, out and in from the presence
    // query, out and timeout from the remote key, and out and lost from the freeze.
    const std::vector<trace::event_kind> expected{k::discover, k::found,   k::out, k::in,
                                                  k::out,      k::timeout, k::out, k::lost};
    ASSERT_EQ(kinds, expected);
    // Both listed paths are recorded in list order, though only the second was taken as the unit.
    EXPECT_EQ(f.events[0].paths, (std::vector<std::string>{"/dev/hidraw0", "/dev/hidraw1"}));
    EXPECT_EQ(f.events[2].bytes, report_of({0x00, 0x02}, 65));  // the zero fill comes back
    EXPECT_EQ(f.events[3].bytes, report_of({0x00, 0x5A, 0x33}, 65));
    // The remote key's frame carries the 0x1B given to build::remote_key in its third byte.
    EXPECT_EQ(f.events[4].bytes, report_of({0x00, 0x13, 0x1B}, 65));
    // The failed freeze write is recorded with its bytes all the same, 0x01 standing for the true
    // passed to set_freeze.
    EXPECT_EQ(f.events[6].bytes, report_of({0x00, 0x16, 0x01}, 65));
    // Times only have to be non-decreasing; events recorded within the same tick may share a t.
    for (std::size_t i = 1; i < f.events.size(); ++i) {
        EXPECT_GE(f.events[i].t, f.events[i - 1].t) << i;
    }

    // Printed by exchange, with the command names and fields of the one table.
    const std::vector<trace::exchange> all = trace::exchanges(f);
    // One exchange per out event: the timeout and the lost events belong to the exchanges of the
    // writes before them rather than making exchanges of their own.
    ASSERT_EQ(all.size(), 3U);
    // The answer text holds report bytes 1 to 3 of the queued answer, 5A, 33 and the first zero of
    // the fill; find only needs this text somewhere in the line.
    EXPECT_NE(trace::exchange_line(f, all[0]).find("presence_query => answer=5A,33,00"), std::string::npos)
        << trace::exchange_line(f, all[0]);
    EXPECT_NE(trace::exchange_line(f, all[1]).find("remote_key key=0x1B => no reply"), std::string::npos)
        << trace::exchange_line(f, all[1]);
    EXPECT_NE(trace::exchange_line(f, all[2]).find("set_freeze freeze=1"), std::string::npos)
        << trace::exchange_line(f, all[2]);
}

// The header, discover and found lines are JSON objects in their compact form:
// members in the order of their names, the escapes of the control characters,
// UTF-8 kept, and each byte of a malformed sequence as U+FFFD. Paths and
// command words may hold anything a file name holds.
TEST(trace_record, its_object_lines_are_compact_json_whatever_the_paths_hold)
{
    // Holds a quote, a backslash, a tab, control bytes, DEL, two-, three- and four-byte UTF-8, and
    // then malformed bytes after the emoji, so every writing rule is exercised on one path.
    const std::string odd = "/tmp/a \"quoted\" \\ back\tslash\x01\x1f\x7f é 漢 \xF0\x9F\x98\x80 \xff\xc3(\xed\xa0\x80";
    fake_platform fake;
    auto& unit = fake.add(odd, {0x17A7, 0x0002, 0x0111}, {65, 65});
    unit.answers.push_back(report_of({0x00, 0x5A, 0x33}, 65));
    QTemporaryDir folder;
    const std::string path = folder.filePath("odd.jsonl").toStdString();
    // The program name and version go into the header; both hold bytes that need escaping or
    // replacing. They are set back after the block so later tests record under the application's
    // own name.
    devicelink::set_recording_program("zova3 \"odd\"", "1.0 \xe6");
    {
        devicelink::recording_platform recorder(fake, path, {"key", odd, "\xc0\x80"});
        testing_support::link_session session(recorder);
        devicelink::build::presence_query();
        devicelink::exchange();
    }
    devicelink::set_recording_program(QCoreApplication::applicationName().toStdString(),
                                      QCoreApplication::applicationVersion().toStdString());
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The text ends in a newline, so the split leaves an empty last piece, which the loop skips.
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    int objects = 0;
    for (const QByteArray& line : lines) {
        // A line that is not JSON gives an empty object and so an empty kind; the header has no
        // "e" member either, so it too is checked here, while out and in lines are passed over.
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        const QString kind = doc.object().value("e").toString();
        if (kind.isEmpty() || kind == "discover" || kind == "found") {
            if (line.isEmpty()) {
                continue;
            }
            ASSERT_TRUE(doc.isObject()) << line.toStdString();
            // Qt's compact form, with members sorted by name, must equal the line byte for byte,
            // which pins member order, escapes and the U+FFFD replacements in one comparison.
            EXPECT_EQ(doc.toJson(QJsonDocument::Compact).toStdString(), line.toStdString());
            ++objects;
        }
    }
    EXPECT_EQ(objects, 3);  // the header, discover, found

    // And the reader gives back what the writer was given, malformed bytes
    // aside.
    const trace::read_result read = trace::read(path);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.ok->head.program, "zova3 \"odd\"");
    ASSERT_EQ(read.ok->head.command.size(), 3U);
    // The first 40 bytes reach into the emoji but stop short of the malformed tail, so only
    // well-formed bytes are compared raw.
    EXPECT_EQ(read.ok->head.command[1].substr(0, 40), odd.substr(0, 40));
    EXPECT_EQ(read.ok->head.command[2], "\uFFFD\uFFFD");
    // QString's UTF-8 round trip of the path gives the expected form with its malformed bytes
    // replaced.
    EXPECT_EQ(read.ok->head.unit->path, QString::fromStdString(odd).toStdString());
}

// A Qt program that waits for its user still has its session on disk: the
// timer of the Qt edge flushes what was recorded.
TEST(trace_record, an_idle_qt_program_has_its_trace_on_disk_within_a_second_or_so)
{
    devicelink::record_as_this_application();
    fake_platform fake;
    fake.add("/dev/hidraw0", {0x046D, 0xC31C, 0x0110}, {9, 2});
    QTemporaryDir folder;
    const QString path = folder.filePath("idle.jsonl");
    // The recorder is not destroyed before the file is checked, so the bytes can only reach disk
    // through the Qt edge's timer.
    devicelink::recording_platform recorder(fake, path.toStdString());
    // A single listing call gives the discover event; no interface is opened, hence the null
    // interface in the header.
    recorder.list_interfaces();
    QFile file(path);
    // qWaitFor runs the event loop while it polls, which is what lets the flush timer fire; it
    // gives up after 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return file.size() > 0; }, 5000));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("{\"format\":\"zova3-trace\",\"interface\":null,\"program\":\"" +
                                QCoreApplication::applicationName().toUtf8() + "\""))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\"e\":\"discover\",\"paths\":[\"/dev/hidraw0\"]")) << text.toStdString();
}

TEST(trace_record, a_trace_that_cannot_be_written_leaves_the_link_working_without_one)
{
    fake_platform fake;
    auto& unit = fake.add("/dev/hidraw0", {0x17A7, 0x0001, 0x0111});
    unit.answers.push_back(report_of({0x00, 0x01}, 65));
    // The folder does not exist, so the recorder cannot open its file and is expected to report
    // itself inactive.
    devicelink::recording_platform recorder(fake, "/nonexistent-folder/trace.jsonl");
    EXPECT_FALSE(recorder.active());
    testing_support::link_session session(recorder);
    EXPECT_TRUE(devicelink::unit_answers());
    // Exactly one report reached the fake, so the inactive recorder still forwarded the query
    // once.
    EXPECT_EQ(fake.written.size(), 1U);
}

// name becomes the test's name suffix, text is parsed, and said must appear somewhere in the
// error.
struct refused_case {
    const char* name;
    const char* text;
    const char* said;
};

class trace_refused : public ::testing::TestWithParam<refused_case> {};

TEST_P(trace_refused, with_the_line_and_the_reason)
{
    // parse takes the text itself rather than a path, so each case needs no file.
    const trace::read_result r = trace::parse(GetParam().text);
    EXPECT_FALSE(r.ok);
    // A substring match, so a message may go on past the expected part, as in_without_wait's does.
    EXPECT_NE(r.error.find(GetParam().said), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(
    table, trace_refused,
    ::testing::Values(
        refused_case{"newer_major", R"({"format":"zova3-trace","version":"2.0"})",
                     "line 1: the trace is in format 2.0, newer than this program reads (1.x)"},
        refused_case{"not_a_trace", R"({"format":"other","version":"1.0"})",
                     "line 1 is not a trace header: no \"format\": \"zova3-trace\" field"},
        refused_case{"empty", "\n\n", "no header line"},
        refused_case{"odd_hex",
                     "{\"format\":\"zova3-trace\",\"version\":\"1.0\"}\n{\"t\":5,\"e\":\"out\",\"data\":\"021\"}",
                     "line 2 is not a trace event: its \"data\" field is not a report"},
        refused_case{"unknown_event", "{\"format\":\"zova3-trace\",\"version\":\"1.0\"}\n\n{\"t\":5,\"e\":\"sneeze\"}",
                     "line 3 is not a trace event: unknown event \"sneeze\""},
        refused_case{
            "in_without_wait",
            "{\"format\":\"zova3-trace\",\"version\":\"1.0\"}\n{\"t\":5,\"e\":\"in\",\"data\":\"00\",\"n\":65}",
            "line 2 is not a trace event: an input report needs"},
        refused_case{"negative_time", "{\"format\":\"zova3-trace\",\"version\":\"1.0\"}\n{\"t\":-1,\"e\":\"lost\"}",
                     "line 2 is not a trace event: no \"t\" field"},
        refused_case{"not_json", "{\"format\":\"zova3-trace\",\"version\":\"1.0\"}\n{\"t\":1,",
                     "line 2 is not a trace event: not one JSON object"},
        refused_case{"no_kind", "{\"format\":\"zova3-trace\",\"version\":\"1.0\"}\n{\"t\":1}",
                     "line 2 is not a trace event: no \"e\" field"},
        refused_case{"header_not_json", "this is not json", "line 1 is not a trace header: not one JSON object"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(trace_read, a_newer_minor_version_is_read_and_its_new_keys_are_passed_over)
{
    const trace::read_result r = trace::parse(
        "{\"format\":\"zova3-trace\",\"version\":\"1.7\",\"novelty\":true,\"interface\":{\"path\":\"u\",\"vendor\":"
        "6055,"
        "\"product\":1,\"version\":273,\"input_length\":65,\"output_length\":9}}\n"
        "{\"t\":3,\"e\":\"out\",\"data\":\"0002\",\"novelty\":1}\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.ok->head.minor, 7);
    ASSERT_EQ(r.ok->events.size(), 1U);
    // The header's output_length is 9, so the two data bytes 00 02 are zero-filled to nine.
    EXPECT_EQ(r.ok->events[0].bytes, report_of({0x00, 0x02}, 9));
}

// The one JSON string writer: what needs escaping is escaped, UTF-8 passes
// through, a malformed byte becomes U+FFFD; the strict reader takes every
// string it writes back as what was written (with U+FFFD for a malformed byte).
TEST(json_writer, escapes_what_json_needs_and_passes_utf8_through)
{
    // written is the writer's output, quotes included; read_back is what the strict reader returns
    // for it.
    struct row {
        const char* name;
        std::string text;
        std::string written;
        std::string read_back;
    };
    // U+FFFD in UTF-8.
    const std::string replacement = "\xEF\xBF\xBD";
    // Each malformed byte is replaced on its own: a cut-off two-byte sequence gives two
    // replacements, an overlong slash two, and an encoded surrogate three.
    const row rows[] = {
        {"plain", "abc 123", "\"abc 123\"", "abc 123"},
        {"empty", "", "\"\"", ""},
        {"quote", "say \"hi\"", "\"say \\\"hi\\\"\"", "say \"hi\""},
        {"backslash", "C:\\dir\\", "\"C:\\\\dir\\\\\"", "C:\\dir\\"},
        {"slash stays", "a/b", "\"a/b\"", "a/b"},
        {"short escapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\"", "\b\f\n\r\t"},
        {"NUL", std::string("a\0b", 3), "\"a\\u0000b\"", std::string("a\0b", 3)},
        {"other controls", "\x01\x1F\x0B", "\"\\u0001\\u001f\\u000b\"", "\x01\x1F\x0B"},
        {"DEL stays", "\x7F", "\"\x7F\"", "\x7F"},
        {"two-byte UTF-8", "caf\xC3\xA9", "\"caf\xC3\xA9\"", "caf\xC3\xA9"},
        {"Japanese", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "\"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\"",
         "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"},
        {"four-byte UTF-8", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\"", "\xF0\x9F\x98\x80"},
        {"stray continuation", "a\x80z", "\"a" + replacement + "z\"", "a" + replacement + "z"},
        {"cut-off sequence", "\xE3\x83", "\"" + replacement + replacement + "\"", replacement + replacement},
        {"overlong slash", "\xC0\xAF", "\"" + replacement + replacement + "\"", replacement + replacement},
        {"surrogate", "\xED\xA0\x80", "\"" + replacement + replacement + replacement + "\"",
         replacement + replacement + replacement},
    };
    for (const row& r : rows) {
        // Starting with "[" shows that append_json_string adds to what out already holds instead
        // of replacing it.
        std::string out = "[";
        trace::append_json_string(out, r.text);
        EXPECT_EQ(out, "[" + r.written) << r.name;
        // substr(1) drops the bracket so that only the written string is read back.
        const std::optional<trace::json> back = trace::read_json(out.substr(1));
        ASSERT_TRUE(back && back->is_string()) << r.name;
        EXPECT_EQ(back->text, r.read_back) << r.name;
    }
}

// zova3 end to end: --device takes the unit named, and a path that is no
// unit is one line with nothing sent; zova3 trace prints a recorded session.
TEST(zova3_device, the_chosen_unit_is_used_and_the_first_one_is_not_touched)
{
    testing_support::zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    // A second simulator, started with --trace, named "second"; its socket is the one --device
    // names below.
    ASSERT_TRUE(bench.start_other_sim("second", {"--trace"}));
    const testing_support::zova3_outcome o =
        bench.run({"--device", bench.unit_folder() + "/second.sock", "key", "status"});
    EXPECT_EQ(o.exit_code, 0) << testing_support::shown(o);
    // An empty result from stopping the first simulator is what the test takes as that unit
    // untouched.
    EXPECT_TRUE(bench.stop_sim().empty());
}

TEST(zova3_device, a_path_that_is_no_unit_is_one_line_and_nothing_is_sent)
{
    testing_support::zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    const QString wrong = bench.unit_folder() + "/nothing-here.sock";
    const testing_support::zova3_outcome o = bench.run({"--device", wrong, "key", "status"});
    // Exit code 3 and the one line below are what a path that is not a usable unit gives, with
    // nothing sent.
    EXPECT_EQ(o.exit_code, 3) << testing_support::shown(o);
    EXPECT_EQ(o.err, QString("zova3: %1 is not a ZOVA-3 that can be used; nothing was sent (zova3 list shows what "
                             "it is)\n")
                         .arg(wrong));
    EXPECT_TRUE(bench.stop_sim().empty());
}

TEST(window_device, a_chosen_path_that_is_no_unit_is_named_once_on_stderr)
{
    QTemporaryDir folder;
    const std::string wrong = folder.filePath("no-unit.sock").toStdString();
    // The link is built with only a device path set, pointing to a socket that does not exist.
    const devicelink::system_link link({.record = {}, .device = wrong, .command = {}});
    EXPECT_FALSE(devicelink::find_device());
    testing::internal::CaptureStderr();
    // Called twice, each call returns an empty string, and stderr must hold the message once,
    // naming ZOVA3_DEVICE.
    EXPECT_EQ(desktop::report_denied_access(), "");
    EXPECT_EQ(desktop::report_denied_access(), "");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, QCoreApplication::applicationName().toStdString() + ": " + wrong +
                        " (ZOVA3_DEVICE) is not a ZOVA-3 that can be used; nothing is sent to it\n");
}

TEST(zova3_trace, records_a_command_and_prints_it_by_exchange)
{
    testing_support::zova3_bench bench;
    ASSERT_TRUE(bench.start_sim({"--timing-base", "0x140"}));
    const QString file = bench.file("keys.jsonl");
    // The command words "key status video2" are recorded into the header and later replayed.
    const testing_support::zova3_outcome recorded = bench.run({"--record", file, "key", "status", "video2"});
    ASSERT_EQ(recorded.exit_code, 0) << testing_support::shown(recorded);
    const testing_support::zova3_outcome printed = bench.run({"trace", file});
    ASSERT_EQ(printed.exit_code, 0) << testing_support::shown(printed);
    const QStringList lines = printed.out.split('\n', Qt::SkipEmptyParts);
    // Seven lines: the program, the interface, the found line, three exchanges and the count; the
    // presence query counts among the three exchanges.
    ASSERT_EQ(lines.size(), 7) << printed.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("zova3 ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("17a7:0001 version 0111  in 65 out 65")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains("found ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains("presence_query => answer=")) << lines[3].toStdString();
    // The key words status and video2 appear as codes 0x01 and 0x02 in the printed exchanges.
    EXPECT_TRUE(lines[4].contains("remote_key key=0x01")) << lines[4].toStdString();
    EXPECT_TRUE(lines[5].contains("remote_key key=0x02")) << lines[5].toStdString();
    EXPECT_EQ(lines[6], "3 exchanges");
}

}  // namespace
