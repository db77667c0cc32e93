// zova3 end to end: the program against zova3-sim over a real socket.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "remote/keys.h"
#include "support/build_paths.h"
#include "support/zova3_bench.h"

namespace {

using testing_support::bytes8;
using testing_support::bytes_of;
using testing_support::presence;
using testing_support::read_all;
using testing_support::shown;
using testing_support::traced_frame;
using testing_support::zova3_bench;
using testing_support::zova3_outcome;

// Keys given by name, in decimal, or in hexadecimal with 0x or 0X each send one frame, in
// command-line order, after the presence query. Each frame is 0x13 followed by the key code; for
// example, 12 becomes 0x0C.
TEST(zova3_program, keys_by_name_and_code_go_out_in_order_after_the_presence_query)
{
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    const zova3_outcome o = bench.run({"key", "12", "0x4B", "mute", "up_left", "0X18", "1"});
    EXPECT_EQ(o.exit_code, 0) << shown(o);
    EXPECT_TRUE(o.err.isEmpty()) << shown(o);
    // Bytes 2 to 7 are what the presence query left: zeros.
    EXPECT_EQ(bytes_of(bench.stop_sim()), (std::vector<bytes8>{presence,
                                                               {0x13, 0x0C, 0, 0, 0, 0, 0, 0},
                                                               {0x13, 0x4B, 0, 0, 0, 0, 0, 0},
                                                               {0x13, 0x43, 0, 0, 0, 0, 0, 0},
                                                               {0x13, 0x51, 0, 0, 0, 0, 0, 0},
                                                               {0x13, 0x18, 0, 0, 0, 0, 0, 0},
                                                               {0x13, 0x01, 0, 0, 0, 0, 0, 0}}));
}

TEST(zova3_program, every_key_name_sends_its_code)
{
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    QStringList arguments{"key"};
    // All names from remote_keys go in one run, so frame i + 1 carries key i.
    for (const remote::remote_key& k : remote::remote_keys) {
        arguments << QString::fromUtf8(k.name.data(), static_cast<qsizetype>(k.name.size()));
    }
    const zova3_outcome o = bench.run(arguments);
    EXPECT_EQ(o.exit_code, 0) << shown(o);
    const std::vector<traced_frame> frames = bench.stop_sim();
    // One frame per key, plus the presence query at the front.
    ASSERT_EQ(frames.size(), remote::remote_keys.size() + 1);
    for (std::size_t i = 0; i < remote::remote_keys.size(); ++i) {
        EXPECT_EQ(frames[i + 1].bytes[0], 0x13);
        EXPECT_EQ(frames[i + 1].bytes[1], remote::remote_keys[i].code) << remote::remote_keys[i].name;
    }
}

// freeze on and freeze off each send 0x16 with byte 1 set to 1 or 0, and print "frozen" or "live".
// A fresh bench per case keeps the frame lists apart.
TEST(zova3_program, freeze_sends_one_set_freeze_frame)
{
    struct freeze_case {
        const char* word;
        std::uint8_t byte1;
        const char* said;
    };
    for (const freeze_case c : {freeze_case{"on", 0x01, "frozen"}, freeze_case{"off", 0x00, "live"}}) {
        zova3_bench bench;
        ASSERT_TRUE(bench.start_sim());
        const zova3_outcome o = bench.run({"freeze", c.word});
        EXPECT_EQ(o.exit_code, 0) << shown(o);
        EXPECT_TRUE(o.out.contains(c.said)) << shown(o);
        EXPECT_EQ(bytes_of(bench.stop_sim()), (std::vector<bytes8>{presence, {0x16, c.byte1, 0, 0, 0, 0, 0, 0}}));
    }
}

// check sends only the presence query and prints the socket path it used.
TEST(zova3_program, check_answers_zero_with_a_unit_and_three_without)
{
    {
        zova3_bench bench;
        ASSERT_TRUE(bench.start_sim());
        const zova3_outcome o = bench.run({"check"});
        EXPECT_EQ(o.exit_code, 0) << shown(o);
        EXPECT_TRUE(o.out.contains(bench.socket_path())) << shown(o);
        EXPECT_EQ(bytes_of(bench.stop_sim()), std::vector<bytes8>{presence});
    }
    // No unit at all: nothing to talk to, exit 3 for every command that needs one.
    for (const QStringList& arguments : {QStringList{"check"}, QStringList{"key", "up"}, QStringList{"freeze", "on"}}) {
        zova3_bench bench;
        const zova3_outcome o = bench.run(arguments);
        EXPECT_EQ(o.exit_code, 3) << shown(o);
        EXPECT_TRUE(o.err.contains("no ZOVA-3 found")) << shown(o);
        EXPECT_TRUE(o.out.isEmpty()) << shown(o);
    }
}

// A silent sim greets but never answers the presence query. The program then sends nothing more
// and reports it on exactly one stderr line.
TEST(zova3_program, a_unit_that_does_not_answer_is_no_unit_and_gets_nothing_more)
{
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim({"--silent"}));
    const zova3_outcome o = bench.run({"key", "up"});
    EXPECT_EQ(o.exit_code, 3) << shown(o);
    EXPECT_TRUE(o.err.contains("does not answer")) << shown(o);
    EXPECT_EQ(o.err.count('\n'), 1) << shown(o);
    EXPECT_EQ(bytes_of(bench.stop_sim()), std::vector<bytes8>{presence});
}

// Every mistake on the command line is found before the unit is touched.
TEST(zova3_program, usage_errors_exit_two_and_send_nothing)
{
    struct usage_case {
        QStringList arguments;
        const char* cause;
    };
    // Each case pairs a command line with part of the expected error text. The sim runs
    // throughout, so any frame sent would appear in stop_sim.
    const usage_case cases[] = {
        {{}, "no command"},
        {{"frobnicate"}, "unknown command"},
        {{"key"}, "usage"},
        {{"key", "up", "banana"}, "banana"},
        {{"key", "0x99"}, "0x99"},  // a byte, but no key of the remote
        {{"key", "256"}, "256"},
        {{"key", "-1"}, "-1"},
        {{"key", "power"}, "power"},  // the panel's power key sends nothing
        {{"freeze"}, "freeze on|off"},
        {{"freeze", "maybe"}, "freeze on|off"},
        {{"load"}, "load FILE"},
        {{"load", "a.bin", "--address", "0x1000000"}, "0x1000000"},
        {{"load", "a.bin", "--address"}, "needs a value"},
        {{"update", "a.z3b", "b.z3b"}, "update PACKAGE"},
        {{"update", "a.z3b", "--mcu"}, "--mcu"},
        {{"update", "--check", "a.z3b", "--mcu-write"}, "takes no --mcu-write"},
        {{"update", "--check"}, "update PACKAGE"},
        {{"capture"}, "-o FILE"},
        {{"capture", "-o"}, "needs a value"},
        {{"timing"}, "timing show"},
        {{"timing", "tune"}, "tune"},
        {{"timing", "set"}, "NAME=VALUE"},
        {{"timing", "set", "h2pos"}, "h2pos"},
        {{"timing", "set", "h2pos=ten"}, "h2pos=ten"},
        {{"timing", "save", "a.bin", "--json"}, "--json"},
        {{"check", "--raw"}, "--raw"},  // load's option
        {{"list", "extra"}, "list"},
    };
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    for (const usage_case& c : cases) {
        const zova3_outcome o = bench.run(c.arguments);
        EXPECT_EQ(o.exit_code, 2) << c.arguments.join(' ').toStdString() << "\n" << shown(o);
        EXPECT_TRUE(o.err.contains(c.cause)) << c.arguments.join(' ').toStdString() << "\n" << shown(o);
        EXPECT_EQ(o.err.count('\n'), 1) << shown(o);
        // With --json the refusal is a JSON document on stdout; without, nothing.
        EXPECT_EQ(o.out.isEmpty(), !c.arguments.contains("--json")) << shown(o);
    }
    // No case may reach the unit: the sim logged no frame at all, not even a presence query.
    EXPECT_TRUE(bench.stop_sim().empty());
}

// The options of every command come before it in any order, each read the
// same wherever it stands; what they may not do together is still refused
// there, with nothing sent.
TEST(zova3_program, the_options_of_every_command_come_in_any_order_before_it)
{
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    const QString unit = bench.socket_path();
    // check's JSON answer embeds the socket path. Comparing it exactly assumes the path needs no
    // JSON escaping.
    const QString answers = QString("{\"answers\":true,\"path\":\"%1\"}\n").arg(unit);
    const QString key_sent = "key menu (0x05) sent\n";
    // With -v both exchanges are traced on stderr, the presence query first.
    const QString key_exchanges =
        "zova3: sent presence_query => answer=5A,33,11,01,01,00,00,00\n"
        "zova3: sent remote_key key=0x05 => 13 00 00 00 00 00 00 00\n";
    const std::vector<bytes8> key_frames{presence, {0x13, 0x05, 0, 0, 0, 0, 0, 0}};
    struct order_case {
        QStringList arguments;
        int exit_code;
        QString out;
        QString err;  // exactly, or, for a usage error, a part of its one line
        std::vector<bytes8> frames;
    };
    const order_case cases[] = {
        {{"-v", "--device", unit, "key", "menu"}, 0, key_sent, key_exchanges, key_frames},
        {{"--device", unit, "-v", "key", "menu"}, 0, key_sent, key_exchanges, key_frames},
        {{"--verbose", "--device=" + unit, "key", "menu", "-v"}, 0, key_sent, key_exchanges, key_frames},
        {{"--json", "-q", "check"}, 0, answers, "", {presence}},
        {{"-q", "--device", unit, "--json", "check"}, 0, answers, "", {presence}},
        {{"--quiet", "--record", bench.file("menu.jsonl"), "--device", unit, "key", "menu"}, 0, "", "", key_frames},
        {{"-q", "--device", unit, "-v", "key", "menu"}, 2, "", "-q and -v exclude each other", {}},
        {{"--json", "--device", unit, "key", "menu"}, 2, "", "option --json does not belong to key", {}},
        {{"--json", "timing", "set", "h2pos=1"}, 2, "", "option --json belongs to timing show", {}},
        {{"-v", "--device", unit, "--device", unit, "key", "menu"}, 2, "", "option --device given twice", {}},
        {{"--json=yes", "check"}, 2, "", "option --json takes no value", {}},
        {{"-q", "--device"}, 2, "", "option --device needs a value", {}},
        {{"-v", "--json"}, 2, "", "no command given", {}},
    };
    for (const order_case& c : cases) {
        const std::string called = c.arguments.join(' ').toStdString();
        const zova3_outcome o = bench.run(c.arguments);
        EXPECT_EQ(o.exit_code, c.exit_code) << called << "\n" << shown(o);
        // Wherever --json stands, the refusal is parsed from stdout as an error object with code 2
        // and a message.
        if (c.exit_code == 2 && c.arguments.contains("--json")) {
            // Once --json was given, a refused command line is a JSON document too.
            const QJsonObject error = QJsonDocument::fromJson(o.out.toUtf8()).object().value("error").toObject();
            EXPECT_EQ(error.value("code"), QJsonValue(2)) << called << "\n" << shown(o);
            EXPECT_TRUE(error.value("message").toString().contains(c.err)) << called << "\n" << shown(o);
        } else {
            EXPECT_EQ(o.out, c.out) << called;
        }
        if (c.exit_code == 2) {
            EXPECT_TRUE(o.err.startsWith("zova3: ") && o.err.contains(c.err)) << called << "\n" << shown(o);
            EXPECT_EQ(o.err.count('\n'), 1) << called << "\n" << shown(o);
        } else {
            EXPECT_EQ(o.err, c.err) << called;
        }
        // The sim is stopped and restarted for each case, so each case's frames are counted from
        // zero.
        const std::vector<traced_frame> frames = bench.stop_sim();
        EXPECT_EQ(bytes_of(frames), c.frames) << called;
        ASSERT_TRUE(bench.start_sim());
    }
    // --record among the others still writes the session's trace.
    EXPECT_TRUE(read_all(bench.file("menu.jsonl")).contains("\"e\":\"out\"")) << "no trace recorded";
}

TEST(zova3_program, help_names_every_key_and_every_exit_code)
{
    zova3_bench bench;
    const zova3_outcome o = bench.run({"--help"});
    EXPECT_EQ(o.exit_code, 0) << shown(o);
    for (const remote::remote_key& k : remote::remote_keys) {
        const QString name = QString::fromUtf8(k.name.data(), static_cast<qsizetype>(k.name.size()));
        // A key row is two spaces, the name, at least one space, 0x with a two-digit code, then
        // two spaces. The match ignores case, so the hex digits may be upper or lower case.
        const QRegularExpression row(QString("\\n  %1 +0x%2  ").arg(name).arg(k.code, 2, 16, QChar('0')),
                                     QRegularExpression::CaseInsensitiveOption);
        EXPECT_TRUE(row.match(o.out).hasMatch()) << name.toStdString();
    }
    for (const char* command : {"help", "list", "check", "update", "load", "timing show", "timing save", "timing load",
                                "timing set", "timing diff", "key", "capture", "freeze", "trace", "completion"}) {
        EXPECT_TRUE(o.out.contains(QString("\n  %1 ").arg(command))) << command;
    }
    for (const char* code :
         {"0  success", "1  the operation failed", "2  usage error", "3  no unit", "4  the unit is in use"}) {
        EXPECT_TRUE(o.out.contains(code)) << code;
    }

    // No display of any kind is needed.
    QProcess bare;
    // With these variables removed, a --help run that needed a display would fail. Its output must
    // equal that of the run above.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(name);
    }
    bare.setProcessEnvironment(env);
    bare.start(testing_support::zova3_program(), {"--help"});
    ASSERT_TRUE(bare.waitForFinished(10000));
    EXPECT_EQ(bare.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(bare.readAllStandardOutput()), o.out);

    const zova3_outcome v = bench.run({"--version"});
    EXPECT_EQ(v.exit_code, 0);
    // The whole output must be the program name followed by a dotted number with at least two
    // parts, and then a newline.
    EXPECT_TRUE(QRegularExpression("^zova3 \\d+\\.\\d+(\\.\\d+)*\\n$").match(v.out).hasMatch()) << shown(v);
}

}  // namespace

namespace {

// Interfaces of this test's folder only: the machine may have hidraw nodes of its own.
QJsonArray listed_units(const zova3_bench& bench, const QString& json)
{
    // An invalid document yields an empty array here, and so no entries.
    QJsonArray mine;
    for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array()) {
        if (v.toObject().value("path").toString().startsWith(bench.unit_folder())) {
            mine.append(v);
        }
    }
    return mine;
}

TEST(zova3_program, list_shows_every_interface_in_discovery_order_and_sends_nothing)
{
    zova3_bench bench;
    {
        // Before any sim starts, list still exits with 0 and prints a JSON array holding none of
        // this folder's units.
        const zova3_outcome o = bench.run({"list", "--json"});
        EXPECT_EQ(o.exit_code, 0) << shown(o);
        EXPECT_TRUE(QJsonDocument::fromJson(o.out.toUtf8()).isArray()) << shown(o);
        EXPECT_TRUE(listed_units(bench, o.out).isEmpty()) << shown(o);
    }
    // Discovery goes by name: a-stranger, b-short, then the traced unit
    // zova3-sim, which is used, then zz-spare, which is not needed.
    ASSERT_TRUE(bench.start_other_sim("a-stranger", {"--vendor", "0x1234", "--product", "0x5678"}));
    ASSERT_TRUE(bench.start_other_sim("b-short", {"--input-length", "20", "--product", "0x0002"}));
    ASSERT_TRUE(bench.start_sim({"--vendor", "0x04D8", "--product", "0x0000", "--output-length", "33"}));
    ASSERT_TRUE(bench.start_other_sim("zz-spare"));

    const zova3_outcome o = bench.run({"list", "--json"});
    EXPECT_EQ(o.exit_code, 0) << shown(o);
    // --json prints the whole array on one line.
    EXPECT_EQ(o.out.count('\n'), 1) << shown(o);
    const QJsonArray units = listed_units(bench, o.out);
    ASSERT_EQ(units.size(), 4) << shown(o);
    // Identifiers as the text gives them: four hexadecimal digits.
    struct expected_entry {
        const char* name;
        const char* vendor;
        const char* product;
        const char* status;
    };
    // The expected statuses: the foreign vendor is not_a_unit, b-short with its 20-byte input
    // length is unusable, the first usable unit by name is used, and the one after it is
    // not_needed.
    const expected_entry expected[] = {
        {"a-stranger", "1234", "5678", "not_a_unit"},
        {"b-short", "17a7", "0002", "unusable"},
        {"zova3-sim", "04d8", "0000", "used"},
        {"zz-spare", "17a7", "0001", "not_needed"},
    };
    for (int i = 0; i < 4; ++i) {
        const QJsonObject u = units[i].toObject();
        EXPECT_EQ(u.value("path").toString(), bench.unit_folder() + "/" + expected[i].name + ".sock");
        EXPECT_EQ(u.value("vendor").toString(), expected[i].vendor) << expected[i].name;
        EXPECT_EQ(u.value("product").toString(), expected[i].product) << expected[i].name;
        EXPECT_EQ(u.value("status").toString(), expected[i].status) << expected[i].name;
        EXPECT_TRUE(u.value("input_length").isDouble()) << expected[i].name;
        EXPECT_TRUE(u.value("output_length").isDouble()) << expected[i].name;
    }
    EXPECT_EQ(units[1].toObject().value("input_length").toInt(), 20);
    // 65 is the input length the sim announces when none is given.
    EXPECT_EQ(units[2].toObject().value("input_length").toInt(), 65);
    EXPECT_EQ(units[2].toObject().value("output_length").toInt(), 33);

    // The readable form: one line per interface, the used one said so.
    const zova3_outcome text = bench.run({"list"});
    EXPECT_EQ(text.exit_code, 0) << shown(text);
    // The lines are filtered to this folder so the machine's own interfaces drop out. Index 2 is
    // the used unit, as in the JSON.
    const QStringList lines = text.out.split('\n', Qt::SkipEmptyParts).filter(bench.unit_folder());
    ASSERT_EQ(lines.size(), 4) << shown(text);
    EXPECT_TRUE(lines[2].contains("04d8:0000")) << shown(text);
    EXPECT_TRUE(lines[2].contains("would be used")) << shown(text);
    EXPECT_TRUE(lines[0].contains("not a ZOVA-3")) << shown(text);

    // Listing sends nothing to any unit: the traced sim logged no frame.
    EXPECT_TRUE(bench.stop_sim().empty());
}

}  // namespace
