// zova3's command-line conventions end to end against zova3-sim over a real
// socket: each command's own --help, -q and -v, --json, names in any case,
// ranges in every refusal, picture formats, HEX files given to load, and
// Ctrl-C during an update.
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <csignal>

#include "cli/arguments.h"
#include "sim/flash.h"
#include "sim/flash_options.h"
#include "sim/unit.h"
#include "support/build_paths.h"
#include "support/zova3_bench.h"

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

// Converts a std::string_view to a QString as UTF-8, using the view's size rather than a
// terminating NUL, so names taken from the command table convert whole even when the view is not
// NUL-terminated.
QString text_of(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Parses a command's stdout as one JSON object. A parse error or a non-object is recorded as a
// non-fatal failure that shows the raw text. The test still gets a value back: an empty
// QJsonObject, against which its later comparisons then fail.
QJsonObject object_of(const QString& out)
{
    QJsonParseError error{};
    const QJsonDocument d = QJsonDocument::fromJson(out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
    EXPECT_TRUE(d.isObject()) << out.toStdString();
    return d.object();
}

// Collects the flash address of every write_start frame in trace order, with one entry per frame,
// so a repeated write shows up twice. The address is bytes 2 to 4 read little-endian; for example
// bytes 00,80,0E give 0x0E8000.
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

// Builds n deterministic bytes from a seed, so a file written with one seed can be told from one
// written with another. For example, seed 1 gives 31, 38, 45 for the first three bytes. The i >> 9
// term adds one to every byte from each new 512-byte block on, so the 256-byte cycle of i * 7 does
// not repeat exactly across blocks.
QByteArray bytes_pattern(int n, int seed)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) {
        b[i] = static_cast<char>((i * 7 + seed * 31 + (i >> 9)) & 0xFF);
    }
    return b;
}

// The flash zova3-sim saved when it ended.
struct sim_flash {
    // Loads the flash file the simulator saved into a fresh sim::unit. A failed load is reported
    // as a non-fatal failure with the loader's message, and the test goes on.
    explicit sim_flash(const QString& path)
    {
        QString error;
        EXPECT_TRUE(sim::load_flash(u, path.toStdString(), error)) << error.toStdString();
    }
    // Returns count bytes of the loaded flash from address on, as a QByteArray so it can be
    // compared directly with bytes_pattern output.
    QByteArray bytes(std::uint32_t address, std::uint32_t count) const
    {
        const std::vector<std::uint8_t> v = sim::flash_bytes(u, address, count);
        return {reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size())};
    }
    sim::unit u;
};

// Every listed command answers COMMAND --help (and help COMMAND) with its
// own usage only: all its forms, none of another command's.
TEST(zova3_conventions, each_command_has_its_own_help)
{
    zova3_bench bench;
    // The full help is taken once. Its length is the yardstick each command's own help must stay
    // well under.
    const zova3_outcome all = bench.run({"--help"});
    ASSERT_EQ(all.exit_code, 0) << shown(all);
    // Only rows marked listed are checked; other rows in the table are skipped here.
    for (const cli::command_row& row : cli::command_table()) {
        if (!row.listed) {
            continue;
        }
        const QString name = text_of(row.name);
        const zova3_outcome o = bench.run({name, "--help"});
        EXPECT_EQ(o.exit_code, 0) << shown(o);
        EXPECT_TRUE(o.err.isEmpty()) << shown(o);
        EXPECT_TRUE(o.out.startsWith("Usage:\n")) << shown(o);
        // A command's help must be shorter than half the full help, so a command that printed the
        // whole help would fail here.
        EXPECT_LT(o.out.size(), all.out.size() / 2) << shown(o);
        for (const cli::command_row& other : cli::command_table()) {
            // Every usage line of every command is searched for, with the "  zova3 " prefix and
            // the trailing newline. A usage line must appear exactly when its row is the command
            // being asked, judged by row address. The newline keeps a usage line that is a prefix
            // of a longer one from matching it.
            for (const cli::usage_line& u : other.usage) {
                const QString usage = "  zova3 " + text_of(u.usage) + "\n";
                EXPECT_EQ(o.out.contains(usage), &other == &row) << name.toStdString() << ": " << usage.toStdString();
            }
        }
        // help NAME and NAME -h must print exactly what NAME --help printed.
        EXPECT_EQ(bench.run({"help", name}).out, o.out) << name.toStdString();
        EXPECT_EQ(bench.run({name, "-h"}).out, o.out) << name.toStdString();
    }
    // What only some commands need to say.
    const zova3_outcome update = bench.run({"update", "--help"});
    EXPECT_TRUE(update.out.contains("second Ctrl-C")) << shown(update);
    EXPECT_TRUE(update.out.contains("130")) << shown(update);
    EXPECT_TRUE(bench.run({"timing", "set", "--help"}).out.contains("clamp_width")) << "parameter names";
    EXPECT_TRUE(bench.run({"key", "--help"}).out.contains("volume_down")) << "key names";
    EXPECT_TRUE(all.out.contains("second Ctrl-C")) << shown(all);

    // Asking help about a command that does not exist is a usage error: exit 2, with the unknown
    // word named on stderr.
    const zova3_outcome unknown = bench.run({"help", "frobnicate"});
    EXPECT_EQ(unknown.exit_code, 2) << shown(unknown);
    EXPECT_TRUE(unknown.err.contains("frobnicate")) << shown(unknown);
}

// Names of keys and parameters, and on/off, in any case send what the
// lower-case names send.
TEST(zova3_conventions, names_are_taken_in_any_case)
{
    // mixed holds a command line whose names differ only in letter case from the line in lower.
    struct case_pair {
        QStringList mixed;
        QStringList lower;
    };
    const case_pair cases[] = {
        {{"key", "UP", "Mute", "VOLUME_Down"}, {"key", "up", "mute", "volume_down"}},
        {{"freeze", "ON"}, {"freeze", "on"}},
        {{"freeze", "Off"}, {"freeze", "off"}},
        {{"timing", "set", "H2POS=300", "Clamp_Width=0x10"}, {"timing", "set", "h2pos=300", "clamp_width=0x10"}},
    };
    // Each form runs against its own bench and simulator, so each trace holds only that one
    // command's frames.
    for (const case_pair& c : cases) {
        std::vector<bytes8> frames[2];
        QString outputs[2];
        for (int i = 0; i < 2; ++i) {
            zova3_bench bench;
            ASSERT_TRUE(bench.start_sim());
            const zova3_outcome o = bench.run(i == 0 ? c.mixed : c.lower);
            EXPECT_EQ(o.exit_code, 0) << shown(o);
            outputs[i] = o.out;
            frames[i] = bytes_of(bench.stop_sim());
        }
        // Requiring more than one frame keeps the comparison from passing on two traces that are
        // both empty or hold only a single exchange.
        EXPECT_GT(frames[0].size(), 1u) << c.mixed.join(' ').toStdString();
        EXPECT_EQ(frames[0], frames[1]) << c.mixed.join(' ').toStdString();
        EXPECT_EQ(outputs[0], outputs[1]) << c.mixed.join(' ').toStdString();
    }
}

// A value out of range says the range, whether it is a little or far too
// big; only what is no number at all is called so.
TEST(zova3_conventions, out_of_range_values_say_their_range)
{
    // said is a part the stderr message must contain, not the whole message.
    struct range_case {
        QStringList arguments;
        const char* said;
    };
    // The cases cover values just over the limit, far over it, in hex, and beyond any 64-bit
    // integer; all of these must still state the range. Negative values must state the range and
    // echo the text as given, for example "-0x10". Only "ten" may be called not a number. The load
    // cases use a.bin, which is never written, so they also require the address to be refused with
    // exit 2 before any file is opened.
    const range_case cases[] = {
        {{"timing", "set", "h2pos=99999"}, "h2pos takes 0 to 4095"},
        {{"timing", "set", "h2pos=4096"}, "h2pos takes 0 to 4095"},
        {{"timing", "set", "H2POS=0x10000"}, "h2pos takes 0 to 4095"},
        {{"timing", "set", "h2pos=99999999999999999999999"}, "h2pos takes 0 to 4095"},
        {{"timing", "set", "hsw=65536"}, "hsw takes 0 to 255"},
        {{"timing", "set", "v2pos=1", "hsw=300"}, "hsw takes 0 to 255"},
        {{"timing", "set", "h2pos=ten"}, "not a number"},
        {{"timing", "set", "h2pos=-1"}, "h2pos takes 0 to 4095, not -1"},
        {{"timing", "set", "hsw=-0x10"}, "hsw takes 0 to 255, not -0x10"},
        {{"load", "a.bin", "--address", "0x1000000"}, "0 to 0xFFFFFF"},
        {{"load", "a.bin", "--address", "99999999999"}, "0 to 0xFFFFFF"},
        {{"key", "up", "0x99"}, "no key of the remote has the code 0x99"},
        {{"key", "300"}, "no key of the remote has the code 300"},
        {{"key", "0x1FF"}, "no key of the remote has the code 0x1FF"},
    };
    // One simulator serves every case. Because every case is refused, the trace read at the end
    // must be empty.
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    for (const range_case& c : cases) {
        const zova3_outcome o = bench.run(c.arguments);
        EXPECT_EQ(o.exit_code, 2) << shown(o);
        EXPECT_TRUE(o.err.contains(c.said)) << c.arguments.join(' ').toStdString() << "\n" << shown(o);
        // "not a number" may appear only in the one case that expects it, so an overflowing value
        // must not fall back to that message.
        EXPECT_FALSE(o.err.contains("not a number") && QString(c.said) != "not a number") << shown(o);
        // One hint where to read on, not one of the error's own and the usage's.
        EXPECT_EQ(o.err.count("--help"), 1) << shown(o);
    }
    EXPECT_TRUE(bench.stop_sim().empty());
}

// -q leaves errors only; -v adds one line per exchange on stderr, by command
// name, and changes nothing on the wire.
TEST(zova3_conventions, quiet_and_verbose)
{
    zova3_bench bench;
    // The 100-byte file is loaded at the default address, 0x0E8000, as the verbose lines below
    // show.
    ASSERT_TRUE(write_all(bench.file("data.bin"), bytes_pattern(100, 1)));

    ASSERT_TRUE(bench.start_sim());
    // The quiet flag is accepted before the command, after it, and at the very end, in both its
    // short and long forms. Every command must then print nothing at all on success.
    for (const QStringList& arguments :
         {QStringList{"-q", "load", "data.bin"}, QStringList{"key", "up", "--quiet"},
          QStringList{"timing", "set", "h2pos=10", "-q"},
          QStringList{"update", testing_support::source_path("examples/example.z3b"), "-q"}}) {
        const zova3_outcome o = bench.run(arguments);
        EXPECT_EQ(o.exit_code, 0) << shown(o);
        EXPECT_TRUE(o.out.isEmpty()) << shown(o);
        EXPECT_TRUE(o.err.isEmpty()) << shown(o);
    }
    // Quiet mode still prints errors. A missing file fails with exit 1 and names the file on
    // stderr.
    const zova3_outcome missing = bench.run({"-q", "load", "missing.bin"});
    EXPECT_EQ(missing.exit_code, 1) << shown(missing);
    EXPECT_TRUE(missing.err.contains("missing.bin")) << shown(missing);
    // This trace covers the whole quiet session. Its first command was the load of data.bin, so
    // its first frames are that load's frames.
    const std::vector<traced_frame> quiet_frames = bench.stop_sim();

    ASSERT_TRUE(bench.start_sim());
    const zova3_outcome loud = bench.run({"-v", "load", "data.bin"});
    EXPECT_EQ(loud.exit_code, 0) << shown(loud);
    EXPECT_TRUE(loud.out.contains("Write OK")) << shown(loud);
    // Each verbose line is matched as a prefix, so the answers that follow "=>" are free to vary.
    // The checksum request counts the file's 100 bytes.
    const QStringList expected{
        "zova3: sent presence_query => answer=5A,33,",
        // The tests' system bus is none: the write goes ahead without an inhibitor.
        "zova3: no sleep inhibitor (",
        "zova3: sent erase_sector address=0x0E8000 pattern=55,AA,55 => ",
        "zova3: sent write_start address=0x0E8000 length=104",
        "zova3: sent 13 flash data frames => ",
        "zova3: sent checksum_request address=0x0E8000 count=100",
    };
    // Seven lines: the six prefixes above plus the status poll line checked separately.
    const QStringList lines = loud.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7) << shown(loud);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(lines[i].startsWith(expected[i])) << lines[i].toStdString();
    }
    EXPECT_TRUE(lines[6].startsWith("zova3: sent status_poll => ready=1 checksum=0x")) << shown(loud);
    // The same frames as the quiet load, which came first there.
    const std::vector<traced_frame> loud_frames = bench.stop_sim();
    // Verbose mode must not change the wire. The loud load's frames must equal the opening frames
    // of the quiet session, byte for byte.
    ASSERT_GE(quiet_frames.size(), loud_frames.size());
    EXPECT_EQ(bytes_of(loud_frames),
              bytes_of({quiet_frames.begin(), quiet_frames.begin() + static_cast<qsizetype>(loud_frames.size())}));

    // Giving -q and -v together is a usage error with exit 2. No simulator is running at this
    // point, so the refusal must come before any search for a unit, which would otherwise end with
    // exit 3.
    const zova3_outcome both = bench.run({"-q", "-v", "check"});
    EXPECT_EQ(both.exit_code, 2) << shown(both);
}

// --json: one document on stdout, numbers as numbers, identifiers as the
// text gives them; the text lines stay away.
TEST(zova3_conventions, json_reports)
{
    zova3_bench bench;
    ASSERT_TRUE(write_all(bench.file("data.bin"), bytes_pattern(1000, 2)));
    // The picture size given to the simulator is not the size capture must report; the test
    // expects 260x130 further down.
    ASSERT_TRUE(bench.start_sim({"--picture-size", "250x120"}));

    const zova3_outcome check = bench.run({"check", "--json"});
    EXPECT_EQ(check.exit_code, 0) << shown(check);
    // The check document must hold exactly these two keys, with the socket path as a string and
    // answers as a JSON boolean.
    EXPECT_EQ(object_of(check.out), (QJsonObject{{"path", bench.socket_path()}, {"answers", true}}));

    const zova3_outcome load = bench.run({"load", "data.bin", "--address", "0x10000", "--json"});
    EXPECT_EQ(load.exit_code, 0) << shown(load);
    // The whole report is one line, so one newline in stdout.
    EXPECT_EQ(load.out.count('\n'), 1) << shown(load);
    const QJsonObject l = object_of(load.out);
    // The expected sum adds the file's bytes as unsigned values and keeps the low 16 bits. 1000
    // bytes of at most 255 each sum to at most 255000, which fits in an int.
    int sum = 0;
    for (const char b : bytes_pattern(1000, 2)) {
        sum += static_cast<std::uint8_t>(b);
    }
    EXPECT_EQ(l.value("address"), QJsonValue(0x10000));
    EXPECT_EQ(l.value("verified"), QJsonValue(true));
    EXPECT_EQ(l.value("unit_sum"), QJsonValue(sum & 0xFFFF));
    EXPECT_EQ(l.value("file_sum"), QJsonValue(sum & 0xFFFF));

    const zova3_outcome capture = bench.run({"capture", "-o", "p.png", "--json"});
    EXPECT_EQ(capture.exit_code, 0) << shown(capture);
    // The picture's size as the unit gives it, as the text line says it.
    EXPECT_EQ(object_of(capture.out),
              (QJsonObject{{"file", "p.png"}, {"format", "png"}, {"width", 260}, {"height", 130}}));

    // The example package must report five entries, each verified, with unit_sum given as a JSON
    // number and equal to file_sum.
    const zova3_outcome update = bench.run({"update", testing_support::source_path("examples/example.z3b"), "--json"});
    EXPECT_EQ(update.exit_code, 0) << shown(update);
    EXPECT_EQ(update.out.count('\n'), 1) << shown(update);
    const QJsonObject u = object_of(update.out);
    EXPECT_EQ(u.value("result"), QJsonValue("done"));
    // microcontroller_write must read "not_started" on an update run without --mcu-write.
    EXPECT_EQ(u.value("microcontroller_write"), QJsonValue("not_started"));
    const QJsonArray entries = u.value("entries").toArray();
    ASSERT_EQ(entries.size(), 5) << shown(update);
    EXPECT_EQ(entries[0].toObject().value("name"), QJsonValue("app.bin"));
    EXPECT_EQ(entries[0].toObject().value("address"), QJsonValue("&HE8000"));  // as the package and the text give it
    for (const QJsonValue& e : entries) {
        EXPECT_EQ(e.toObject().value("verified"), QJsonValue(true));
        EXPECT_TRUE(e.toObject().value("unit_sum").isDouble());
        EXPECT_EQ(e.toObject().value("unit_sum"), e.toObject().value("file_sum"));
    }
    bench.stop_sim();

    // list: vendor and product as the text shows them.
    ASSERT_TRUE(bench.start_sim({"--vendor", "0x04D8", "--product", "0x00AB"}));
    const zova3_outcome list = bench.run({"list", "--json"});
    const zova3_outcome text = bench.run({"list"});
    QJsonObject mine;
    // Other devices may also be listed, so the entry is picked by this simulator's socket path. If
    // no entry matches, mine stays empty and both checks below fail.
    for (const QJsonValue& v : QJsonDocument::fromJson(list.out.toUtf8()).array()) {
        if (v.toObject().value("path").toString() == bench.socket_path()) {
            mine = v.toObject();
        }
    }
    // Identifiers come out as four lower-case hex digits without 0x, in the JSON and in the text
    // line after the path alike.
    EXPECT_EQ(mine.value("vendor"), QJsonValue("04d8")) << shown(list);
    EXPECT_EQ(mine.value("product"), QJsonValue("00ab")) << shown(list);
    EXPECT_TRUE(text.out.contains(bench.socket_path() + "  04d8:00ab")) << shown(text);
}

// --json on a failure: still one document on stdout, {"error": {...}} with
// the exit code, whatever failed, and the exit code as without --json.
TEST(zova3_conventions, every_failure_with_json_is_one_error_document)
{
    zova3_bench bench;
    // text.hex holds two minimal Intel HEX records, so load must recognise it. short.bin is 100
    // bytes, under the 256 a timing file needs.
    ASSERT_TRUE(write_all(bench.file("text.hex"), ":020000040000FA\r\n:00000001FF\r\n"));
    ASSERT_TRUE(write_all(bench.file("short.bin"), QByteArray(100, 0)));
    // Checks that stdout is one line of valid JSON and returns its "error" object. The object is
    // empty if the key is missing, and the checks that follow then fail.
    const auto error_of = [](const zova3_outcome& o) {
        QJsonParseError parsed{};
        const QJsonDocument d = QJsonDocument::fromJson(o.out.toUtf8(), &parsed);
        EXPECT_EQ(parsed.error, QJsonParseError::NoError) << shown(o);
        EXPECT_EQ(o.out.count('\n'), 1) << shown(o);
        return d.object().value("error").toObject();
    };
    struct failure_case {
        const char* what;
        QStringList arguments;
        int code;
        const char* message;  // a part of it
    };
    // No simulator is running yet, so "no unit" really ends with exit 3. The codes used are 2 for
    // usage errors, 3 when no unit is found, 1 for refused input, and 4 when the unit is in use.
    const failure_case no_unit_cases[] = {
        {"usage: a word too many", {"--json", "check", "extra"}, 2, "usage: zova3 check"},
        {"usage: --json after the command", {"update", "--json"}, 2, "usage: zova3 update"},
        {"usage: --json on a command without it", {"--json", "freeze", "on"}, 2, "does not belong to freeze"},
        {"usage: no command", {"-q", "--json"}, 2, "no command given"},
        {"no unit", {"--json", "check"}, 3, "no ZOVA-3 found"},
        {"no unit for timing show", {"timing", "show", "--json"}, 3, "no ZOVA-3 found"},
        {"refused package", {"--json", "update", "missing.z3b"}, 1, "missing.z3b: no such file"},
        {"refused command file", {"--json", "load", "text.hex"}, 1, "looks like an Intel HEX file"},
        {"refused timing file", {"--json", "timing", "show", "short.bin"}, 1, "short.bin: shorter than 256 bytes"},
    };
    for (const failure_case& c : no_unit_cases) {
        // SCOPED_TRACE labels each failure with the case's description.
        SCOPED_TRACE(c.what);
        const zova3_outcome o = bench.run(c.arguments);
        EXPECT_EQ(o.exit_code, c.code) << shown(o);
        const QJsonObject error = error_of(o);
        EXPECT_EQ(error.value("code"), QJsonValue(c.code)) << shown(o);
        EXPECT_TRUE(error.value("message").toString().contains(QLatin1String(c.message))) << shown(o);
        // The same line as on stderr, where it still goes.
        EXPECT_TRUE(o.err.contains(error.value("message").toString())) << shown(o);
    }

    // In use: another zova3 is writing a package.
    ASSERT_TRUE(bench.start_sim());
    // A background update is started and awaited until it prints "writing the package". The check
    // that runs meanwhile must then meet a unit that is busy.
    const auto first = bench.launch({"update", testing_support::source_path("examples/example.z3b")});
    QString seen;
    ASSERT_TRUE(zova3_bench::read_until(*first, seen, "writing the package"));
    const zova3_outcome busy = bench.run({"--json", "check"});
    EXPECT_EQ(busy.exit_code, 4) << shown(busy);
    EXPECT_EQ(error_of(busy).value("code"), QJsonValue(4)) << shown(busy);
    EXPECT_EQ(error_of(busy).value("kind"), QJsonValue("in_use")) << shown(busy);
    // The first update must still finish with exit 0, so the refused check did not disturb it.
    EXPECT_EQ(zova3_bench::finish(*first, seen).exit_code, 0);

    // A unit lost in the middle of an update: the entries reported so far
    // stay in the error document. -v shows on stderr how far it got.
    const auto lost = bench.launch({"-v", "--json", "update", testing_support::source_path("examples/example.z3b")});
    // Verbose lines go to stderr, so that is the channel read. Each wait is capped at 20 seconds,
    // and the loop ends when the flash data frames line appears or a wait times out.
    lost->setReadChannel(QProcess::StandardError);
    QString err;
    while (!err.contains("flash data frames") && lost->waitForReadyRead(20000)) {
        err += QString::fromUtf8(lost->readAllStandardError());
    }
    ASSERT_TRUE(err.contains("flash data frames")) << err.toStdString();
    // The simulator is killed only after data frames have gone out, so the connection is lost
    // partway through the first entry.
    bench.kill_sim();
    // finish is given an empty text so far, because what was read went into err from stderr, and
    // it gets 20 seconds for the process to end.
    const zova3_outcome o = zova3_bench::finish(*lost, {}, 20000);
    EXPECT_EQ(o.exit_code, 1) << shown(o);
    const QJsonObject error = error_of(o);
    EXPECT_EQ(error.value("code"), QJsonValue(1)) << shown(o);
    EXPECT_TRUE(error.value("message").toString().contains("connection to the ZOVA-3 was lost")) << shown(o);
    // What the update had reported stays: the entry it was writing, not verified.
    const QJsonArray entries = error.value("entries").toArray();
    ASSERT_FALSE(entries.isEmpty()) << shown(o);
    EXPECT_EQ(entries[0].toObject().value("name"), QJsonValue("app.bin")) << shown(o);
    EXPECT_EQ(entries.last().toObject().value("verified"), QJsonValue(false)) << shown(o);
    // The error document keeps the text lines printed so far, at least two of them.
    EXPECT_GE(error.value("lines").toArray().size(), 2) << shown(o);
    bench.stop_sim();
}

// The extension names the format; one Qt cannot write is refused before
// the unit hears anything.
TEST(zova3_conventions, capture_writes_the_format_its_extension_names)
{
    struct format_case {
        const char* name;
        // An empty reader_format marks a case that must be refused, where no file is read back.
        const char* reader_format;  // what QImageReader must find in the file
        int exit_code;
    };
    // Upper-case .BMP is accepted, and a name without an extension gets BMP. Only the last suffix
    // counts, so p.tiff.x is refused like p.gif.
    const format_case cases[] = {
        {"p.bmp", "bmp", 0},  {"p.BMP", "bmp", 0}, {"noext", "bmp", 0}, {"p.png", "png", 0},
        {"p.jpg", "jpeg", 0}, {"p.ppm", "ppm", 0}, {"p.gif", "", 1},    {"p.tiff.x", "", 1},
    };
    for (const format_case& c : cases) {
        // A fresh bench and simulator for each case, so the trace belongs to this capture alone.
        zova3_bench bench;
        ASSERT_TRUE(bench.start_sim({"--picture-size", "250x120"}));
        const zova3_outcome o = bench.run({"capture", "-o", c.name});
        EXPECT_EQ(o.exit_code, c.exit_code) << c.name << "\n" << shown(o);
        const std::vector<traced_frame> frames = bench.stop_sim();
        // A refused format must exit 1 saying "cannot write", send no frame at all and leave no
        // output file behind.
        if (c.exit_code != 0) {
            EXPECT_TRUE(o.err.contains("cannot write")) << shown(o);
            EXPECT_TRUE(frames.empty()) << c.name;
            EXPECT_FALSE(QFile::exists(bench.file(c.name))) << c.name;
            continue;
        }
        QImageReader reader(bench.file(c.name));
        EXPECT_EQ(reader.format(), QByteArray(c.reader_format)) << c.name;
        // Whatever the format, the image read back must be 260x130.
        EXPECT_EQ(reader.read().size(), QSize(260, 130)) << c.name;
    }
}

// A HEX file given to load would put its text into flash: refused, with
// nothing sent, unless --raw says so.
TEST(zova3_conventions, load_refuses_what_looks_like_intel_hex_without_raw)
{
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    // The refused load must exit 1, name Intel HEX and point to --raw. Its empty trace shows that
    // nothing reached the unit.
    const QString hex = testing_support::source_path("examples/data.hex");
    const zova3_outcome refused = bench.run({"load", hex});
    EXPECT_EQ(refused.exit_code, 1) << shown(refused);
    EXPECT_TRUE(refused.err.contains("Intel HEX")) << shown(refused);
    EXPECT_TRUE(refused.err.contains("--raw")) << shown(refused);
    EXPECT_TRUE(bench.stop_sim().empty());

    // A binary that happens to begin with a colon is no HEX file.
    ASSERT_TRUE(write_all(bench.file("colon.bin"), ":not a record\n" + bytes_pattern(64, 3)));
    // The HEX file with --raw and the colon file each load at the default 0xE8000, with exactly
    // one write_start.
    for (const QStringList& arguments : {QStringList{"load", hex, "--raw"}, QStringList{"load", "colon.bin"}}) {
        ASSERT_TRUE(bench.start_sim());
        const zova3_outcome o = bench.run(arguments);
        EXPECT_EQ(o.exit_code, 0) << shown(o);
        EXPECT_TRUE(o.out.contains("Write OK")) << shown(o);
        EXPECT_EQ(written_regions(bench.stop_sim()), std::vector<std::uint32_t>{0xE8000});
    }
}

// A command file never lands on the firmware: too long for the 64 KiB from
// 0xE8000, or given an address over the HEX image or the short image, it is
// refused before anything is sent, unless --overwrite-firmware says so.
TEST(zova3_conventions, load_keeps_off_the_firmware_unless_told)
{
    zova3_bench bench;
    // picture.bmp is 921654 bytes, far over 65536, and small.bin is 64 bytes.
    ASSERT_TRUE(write_all(bench.file("picture.bmp"), QByteArray(921654, 'Z')));
    ASSERT_TRUE(write_all(bench.file("small.bin"), bytes_pattern(64, 5)));
    struct refused_case {
        QStringList arguments;
        QString says;
    };
    const QString overlap = "nothing was sent. Give --overwrite-firmware to write it there anyway";
    // Arithmetic for the address cases: 64 bytes from 0xFFFC0 end at 0xFFFFF, 64 bytes from
    // 0x1F1FF0 end at 0x1F202F, and 921654 (0xE1036) bytes from 0x80000 end at 0x161035.
    const refused_case cases[] = {
        {{"load", "picture.bmp"},
         "picture.bmp holds 921654 bytes: a command file at 0xE8000 may hold at most 65536 (64 KiB)"},
        {{"load", "small.bin", "--address", "0xF8000"}, "small.bin from 0xF8000 would overwrite the firmware"},
        {{"load", "small.bin", "--address", "0xFFFC0"}, overlap},
        {{"load", "small.bin", "--address", "0x1F1FF0"}, overlap},
        {{"load", "picture.bmp", "--address", "0x80000"}, overlap},
    };
    // Every case is refused with exit 1 against one simulator, so its trace must be empty.
    ASSERT_TRUE(bench.start_sim());
    for (const refused_case& c : cases) {
        const zova3_outcome o = bench.run(c.arguments);
        EXPECT_EQ(o.exit_code, 1) << shown(o);
        EXPECT_TRUE(o.err.contains(c.says)) << shown(o);
    }
    EXPECT_TRUE(bench.stop_sim().empty());

    ASSERT_TRUE(bench.start_sim());
    // The same load that was refused at 0xF8000 goes through with --overwrite-firmware, as one
    // write at that address.
    const zova3_outcome told = bench.run({"load", "small.bin", "--address", "0xF8000", "--overwrite-firmware"});
    EXPECT_EQ(told.exit_code, 0) << shown(told);
    EXPECT_EQ(written_regions(bench.stop_sim()), std::vector<std::uint32_t>{0xF8000});
}

// A package of three binary images on a paced unit, so that Ctrl-C surely
// lands while the first is written.
struct three_images {
    // Writes three 8192-byte images with seeds 0, 1 and 2, and a package that downloads them 64
    // KiB apart, from 0x100000. Each package line ends in CRLF.
    explicit three_images(const zova3_bench& bench)
    {
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(write_all(bench.file(names[i]), bytes_pattern(8192, i)));
        }
        EXPECT_TRUE(write_all(bench.file("three.z3b"),
                              "download,a.bin,&H100000\r\ndownload,b.bin,&H110000\r\ndownload,c.bin,&H120000\r\n"));
    }
    const char* names[3] = {"a.bin", "b.bin", "c.bin"};
};

// The first Ctrl-C says how to stop and lets the package run to its end; a
// second finishes the image being written, writes no further entry and exits
// 130 naming what was written.
TEST(zova3_conventions, ctrl_c_during_an_update)
{
    // One press must let the package finish; two presses must stop it after a.bin.
    for (const int presses : {1, 2}) {
        zova3_bench bench;
        const three_images package(bench);
        // --link-pace slows the link so the signals land mid-transfer. --flash makes the simulator
        // save its flash to that file when it ends.
        ASSERT_TRUE(bench.start_sim({"--link-pace", "--flash", bench.file("flash.bin")}));
        const std::unique_ptr<QProcess> p = bench.launch({"update", "three.z3b"});
        QString seen;
        // Waiting for a.bin's 10% progress line puts the first signal inside a.bin's write.
        ASSERT_TRUE(zova3_bench::read_until(*p, seen, "a.bin: 10%")) << seen.toStdString();
        for (int i = 0; i < presses; ++i) {
            ::kill(static_cast<pid_t>(p->processId()), SIGINT);
            QTest::qWait(50);
        }
        const zova3_outcome o = zova3_bench::finish(*p, seen);
        // The warning must be printed exactly once, even when a second press follows.
        EXPECT_EQ(o.err.count("the update runs to its end; a second Ctrl-C stops it after the image being written, "
                              "leaving the unit half updated"),
                  1)
            << shown(o);
        const std::vector<traced_frame> frames = bench.stop_sim();
        // The flash file is read only after stop_sim, since the simulator writes it when it ends.
        const sim_flash flash(bench.file("flash.bin"));
        if (presses == 1) {
            EXPECT_EQ(o.exit_code, 0) << shown(o);
            EXPECT_TRUE(o.out.contains("update completed")) << shown(o);
            EXPECT_EQ(written_regions(frames), (std::vector<std::uint32_t>{0x100000, 0x110000, 0x120000}));
        } else {
            EXPECT_EQ(o.exit_code, 130) << shown(o);
            EXPECT_FALSE(o.out.contains("update completed")) << shown(o);
            EXPECT_TRUE(o.out.contains("a.bin: Check sum=")) << shown(o);  // the image was finished and verified
            EXPECT_TRUE(o.err.contains("Written: a.bin\n")) << shown(o);
            EXPECT_EQ(written_regions(frames), std::vector<std::uint32_t>{0x100000});
            // After two presses the last frame must be a status_poll, so a.bin's write was
            // finished and verified before the exit.
            EXPECT_EQ(frames.back().name, "status_poll");
        }
        // Image i sits at 0x100000 + i * 0x10000; for example, c.bin is at 0x120000. Written
        // images must hold their pattern, and unwritten ones must read as 0xFF throughout.
        for (int i = 0; i < 3; ++i) {
            const bool written = presses == 1 || i == 0;
            EXPECT_EQ(flash.bytes(0x100000 + i * 0x10000, 8192),
                      written ? bytes_pattern(8192, i) : QByteArray(8192, '\xFF'))
                << package.names[i];
        }
    }
}

}  // namespace

namespace {

// What bash offers for a command line typed up to its end, through the
// completion script zova3 writes for the package.
QStringList bash_offers(zova3_bench& bench, const QString& line)
{
    // Asks zova3 for its bash completion script, saves it in the bench directory, and runs the
    // script's _zova3 function in a separate bash on the given line. What _zova3 puts in COMPREPLY
    // comes back, one offer per list item.
    const zova3_outcome script = bench.run({"completion", "bash"});
    EXPECT_EQ(script.exit_code, 0) << shown(script);
    EXPECT_TRUE(write_all(bench.file("zova3.bash"), script.out.toUtf8()));
    QProcess bash;
    bash.setWorkingDirectory(bench.file(""));
    // The line is split into COMP_WORDS. If it ends in a space, an empty word is added as the word
    // being completed. For example, "zova3 freeze " gives (zova3 freeze '') and COMP_CWORD 2. The
    // line reaches the script as $1, with "bash" as $0.
    bash.start("bash", {"-c",
                        "source zova3.bash; read -r -a COMP_WORDS <<< \"$1\"; "
                        "[[ $1 == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                        "_zova3; printf '%s\\n' \"${COMPREPLY[@]}\"",
                        "bash", line});
    // Each bash gets 10 seconds. A non-zero exit shows bash's stderr, and empty lines are dropped
    // from the offers.
    EXPECT_TRUE(bash.waitForFinished(10000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    return QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST(zova3_conventions, bash_completion_offers_commands_options_names_and_files)
{
    zova3_bench bench;
    // new.z3b and notes.txt give file completion something to find: update must offer only the
    // package, and other file arguments only notes.txt.
    ASSERT_TRUE(write_all(bench.file("new.z3b"), "download,a.bin,&HE8000\r\n"));
    ASSERT_TRUE(write_all(bench.file("notes.txt"), "x"));

    QStringList commands;
    for (const cli::command_row& row : cli::command_table()) {
        if (row.listed) {
            commands << text_of(row.name);
        }
    }
    // Completing the first word must offer every listed command, along with help and completion.
    const QStringList first = bash_offers(bench, "zova3 ");
    for (const QString& c : commands) {
        EXPECT_TRUE(first.contains(c)) << c.toStdString();
    }
    // help and completion are commands like the others.
    EXPECT_TRUE(first.contains("help") && first.contains("completion"));

    struct offer_case {
        QString line;
        QStringList offered;  // exactly, in any order
    };
    // Each case must offer exactly these words. The later cases place options such as --device and
    // --record before the command, with their values as separate words or joined by "=".
    const offer_case cases[] = {
        {"zova3 fr", {"freeze"}},
        {"zova3 freeze ", {"on", "off"}},
        {"zova3 key volume_", {"volume_up", "volume_down"}},
        {"zova3 -v key up mu", {"mute"}},
        {"zova3 timing ", {"show", "save", "load", "set", "diff", "profile"}},
        {"zova3 timing diff no", {"notes.txt"}},
        {"zova3 timing set h2", {"h2pos=", "h2size="}},
        {"zova3 timing set v2pos=1 clamp_", {"clamp_start=", "clamp_width="}},
        {"zova3 update --", {"--mcu-write", "--check", "--json", "--quiet", "--verbose", "--help"}},
        {"zova3 load x --", {"--raw", "--overwrite-firmware", "--json", "--address", "--quiet", "--verbose", "--help"}},
        {"zova3 capture -o no", {"notes.txt"}},
        {"zova3 update ", {"new.z3b"}},
        {"zova3 help ti", {"timing"}},
        {"zova3 completion ", {"bash", "zsh"}},
        // The options before the command: offered themselves, their paths
        // completed, and the command after them found as without them.
        {"zova3 --de", {"--device"}},
        {"zova3 --j", {"--json"}},
        {"zova3 --re", {"--record"}},
        {"zova3 --device no", {"notes.txt"}},
        {"zova3 --record no", {"notes.txt"}},
        {"zova3 --device /dev/hidraw3 key volume_", {"volume_up", "volume_down"}},
        {"zova3 --record t.json -q --device x fr", {"freeze"}},
        {"zova3 --device=x freeze ", {"on", "off"}},
    };
    for (const offer_case& c : cases) {
        QStringList offered = bash_offers(bench, c.line);
        QStringList expected = c.offered;
        // Both lists are sorted, so the order in which the script offers words does not matter.
        offered.sort();
        expected.sort();
        EXPECT_EQ(offered, expected) << c.line.toStdString();
    }
}

TEST(zova3_conventions, zsh_completion_is_a_valid_completion_function)
{
    zova3_bench bench;
    // The zsh script must start with the #compdef line and name every flag of every row, unlisted
    // rows included. These checks run even where zsh is absent.
    const zova3_outcome script = bench.run({"completion", "zsh"});
    ASSERT_EQ(script.exit_code, 0) << shown(script);
    EXPECT_TRUE(script.out.startsWith("#compdef zova3\n"));
    for (const cli::command_row& row : cli::command_table()) {
        for (std::string_view f : row.flags) {
            EXPECT_TRUE(script.out.contains(text_of(f))) << f;
        }
    }
    // Everything below needs zsh itself, so the test is skipped where zsh cannot be found.
    if (QStandardPaths::findExecutable("zsh").isEmpty()) {
        GTEST_SKIP() << "zsh is not installed";
    }
    QStringList commands;
    for (const cli::command_row& row : cli::command_table()) {
        if (row.listed) {
            commands << text_of(row.name);
        }
    }
    ASSERT_TRUE(write_all(bench.file("_zova3"), script.out.toUtf8()));
    QProcess syntax;
    // zsh -n only parses the saved script without running it, so this checks its syntax.
    syntax.start("zsh", {"-n", bench.file("_zova3")});
    ASSERT_TRUE(syntax.waitForFinished(10000));
    EXPECT_EQ(syntax.exitCode(), 0) << syntax.readAllStandardError().toStdString();

    // The function run with zsh's completion builtins replaced by ones that
    // print what they were given.
    struct offer_case {
        // words are zsh's words array for the command line; the last word is the one being
        // completed.
        QStringList words;  // the last one is being completed
        QString offered;    // what the builtins print, one call a line
    };
    // The expected output is what the stubbed builtins print, one call per line. For example,
    // "zova3 freeze" with an empty word must make a single compadd call with on and off.
    const offer_case cases[] = {
        {{"zova3", "freeze", ""}, "compadd -- on off\n"},
        {{"zova3", "-q", "timing", "set", "h2"},
         "compadd -S = -- h2pos v2pos h2size v2size clamp_start clamp_width hst vst hsw vsw ph1pos ph1size "
         "pv1pos pv1size\n"},
        {{"zova3", "capture", "-o", ""}, "_files\n"},
        {{"zova3", "update", ""}, "_files -g *.(z3b|Z3B)(-.)\n"},
        {{"zova3", "update", "x", "--"},
         "compadd -a options: --mcu-write --check --json -q --quiet -v --verbose --help\n"},
        {{"zova3", "completion", ""}, "compadd -- bash zsh\n"},
        {{"zova3", "--device", ""}, "_files\n"},
        {{"zova3", "--record", ""}, "_files\n"},
        {{"zova3", "--device", "/dev/hidraw3", "freeze", ""}, "compadd -- on off\n"},
        {{"zova3", "--record", "t.json", "-v", "--device", "x", "capture", "-o", ""}, "_files\n"},
        {{"zova3", ""},
         "compadd -a commands: " + commands.join(' ') +
             "\ncompadd -- --record --device -q --quiet -v --verbose --json --help --version\n"},
    };
    for (const offer_case& c : cases) {
        QProcess zsh;
        zsh.setWorkingDirectory(bench.file(""));
        // zsh -f skips the startup files. compadd, _files and _message are replaced by stubs:
        // compadd -a prints the named array's contents through ${(P)2}, and _message prints
        // nothing. The script's own output is discarded, words is set from the arguments, and
        // CURRENT=$# points at the last word, since zsh counts words from 1.
        zsh.start("zsh", QStringList{"-f", "-c",
                                     "compadd() { if [[ $1 == -a ]]; then print -r -- \"compadd -a $2: ${(P)2}\"; "
                                     "else print -r -- \"compadd $*\"; fi }; _files() { print -r -- \"_files $*\" }; "
                                     "_message() { }; source ./_zova3 > /dev/null; words=(\"$@\"); CURRENT=$#; _zova3",
                                     "zsh"} +
                             c.words);
        ASSERT_TRUE(zsh.waitForFinished(10000));
        EXPECT_EQ(zsh.exitCode(), 0) << zsh.readAllStandardError().toStdString();
        QString out = QString::fromUtf8(zsh.readAllStandardOutput());
        // The _files stub prints a trailing space when called without arguments, so that space is
        // removed before comparing with the expected text.
        out.replace("_files \n", "_files\n");
        EXPECT_EQ(out, c.offered) << c.words.join(' ').toStdString();
    }
}

}  // namespace
