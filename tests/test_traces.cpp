// Recorded sessions as tests: every trace in tests/traces is served by
// zova3-sim --replay while zova3 runs the command the trace was recorded
// with; a change that alters any frame stops the replay at that exchange.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devicelink/trace/trace_file.h"
#include "support/build_paths.h"

namespace {

namespace trace = devicelink::trace;

QString traces_folder()
{
    return testing_support::source_path("tests/traces");
}

// The traces the build lists; a change to one of them builds this test again.
std::vector<std::string> trace_names()
{
    std::vector<std::string> names;
    for (const QString& n : QString(ZOVA_TRACES).split(',', Qt::SkipEmptyParts)) {
        names.push_back(n.toStdString());
    }
    return names;
}

// A trace dropped into the folder but not listed would never run.
TEST(recorded_traces, the_folder_holds_exactly_the_listed_traces)
{
    std::vector<std::string> in_folder;
    for (const QString& n : QDir(traces_folder()).entryList({"*.jsonl"}, QDir::Files, QDir::Name)) {
        in_folder.push_back(n.chopped(6).toStdString());
    }
    std::vector<std::string> listed = trace_names();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(in_folder, listed) << "list each trace of tests/traces in zova_traces in tests/CMakeLists.txt";
}

struct replay_run {
    int sim_exit = -1;
    int zova3_exit = -1;
    QString sim_output;  // stdout and stderr
    QString zova3_output;
    std::string shown() const
    {
        return QString("zova3-sim exit %1:\n%2\nzova3 exit %3:\n%4")
            .arg(sim_exit)
            .arg(sim_output)
            .arg(zova3_exit)
            .arg(zova3_output)
            .toStdString();
    }
};

// zova3 runs in a scratch folder in which examples/ and tests/ are the
// source's, as in the folder the traces were recorded in; what it writes stays
// in the scratch folder.
replay_run replay(const QString& trace_path, const QStringList& command)
{
    replay_run r;
    QTemporaryDir runtime;
    QTemporaryDir work;
    QDir(runtime.path()).mkdir("zova3");
    QFile::setPermissions(runtime.path() + "/zova3", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::link(testing_support::source_path("examples"), work.filePath("examples"));
    QFile::link(testing_support::source_path("tests"), work.filePath("tests"));
    const QString socket = runtime.path() + "/zova3/replay.sock";

    QProcess sim;
    sim.setProcessChannelMode(QProcess::MergedChannels);
    sim.start(testing_support::sim_program(), {"--socket", socket, "--replay", trace_path, "--replay-fast"});
    QByteArray seen;
    while (!seen.contains("serving") && sim.waitForReadyRead(5000)) {
        seen += sim.readAll();
    }
    if (!seen.contains("serving")) {
        sim.waitForFinished(5000);
        r.sim_output = QString::fromUtf8(seen + sim.readAll());
        return r;
    }

    QProcess zova3;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.remove("ZOVA3_RECORD");
    env.remove("ZOVA3_DEVICE");
    zova3.setProcessEnvironment(env);
    zova3.setWorkingDirectory(work.path());
    zova3.setProcessChannelMode(QProcess::MergedChannels);
    zova3.start(testing_support::zova3_program(), QStringList{"--device", socket} + command);
    if (!zova3.waitForFinished(120000)) {
        zova3.kill();
        zova3.waitForFinished();
    }
    r.zova3_exit = zova3.exitStatus() == QProcess::NormalExit ? zova3.exitCode() : -1;
    r.zova3_output = QString::fromUtf8(zova3.readAll());
    if (!sim.waitForFinished(10000)) {
        sim.terminate();
        sim.waitForFinished(5000);
    }
    r.sim_exit = sim.exitStatus() == QProcess::NormalExit ? sim.exitCode() : -1;
    r.sim_output = QString::fromUtf8(seen + sim.readAll());
    return r;
}

QStringList command_of(const trace::file& f)
{
    QStringList words;
    for (const std::string& w : f.head.command) {
        words << QString::fromStdString(w);
    }
    return words;
}

class recorded_trace : public ::testing::TestWithParam<std::string> {};

TEST_P(recorded_trace, replays_to_its_end_against_todays_zova3)
{
    const QString path = traces_folder() + "/" + QString::fromStdString(GetParam()) + ".jsonl";
    const trace::read_result read = trace::read(path.toStdString());
    ASSERT_TRUE(read.ok) << read.error;
    if (read.ok->head.command.empty()) {
        GTEST_SKIP() << "recorded by " << read.ok->head.program << ", not by a zova3 command";
    }
    const std::size_t exchanges = trace::exchanges(*read.ok).size();
    ASSERT_GT(exchanges, 0U);
    const replay_run r = replay(path, command_of(*read.ok));
    EXPECT_EQ(r.sim_exit, 0) << r.shown();
    EXPECT_TRUE(r.sim_output.contains(QString("replayed %1 of %1 exchanges, all frames equal").arg(exchanges)))
        << r.shown();
}

INSTANTIATE_TEST_SUITE_P(traces, recorded_trace, ::testing::ValuesIn(trace_names()),
                         [](const ::testing::TestParamInfo<std::string>& test_info) { return test_info.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(recorded_trace);

// The trace's text with one hexadecimal digit of the n-th output report's
// frame changed (n counted from 1), at frame byte `byte`.
QByteArray with_one_byte_changed(const QByteArray& text, int n, int byte)
{
    QList<QByteArray> lines = text.split('\n');
    int outs = 0;
    for (QByteArray& line : lines) {
        if (!line.contains("\"e\":\"out\"") || ++outs != n) {
            continue;
        }
        const qsizetype data = line.indexOf("\"data\":\"") + 8;
        QByteArray hex = line.mid(data, line.indexOf('"', data) - data);
        while (hex.size() < 2 * (byte + 2)) {
            hex += "00";
        }
        const qsizetype digit = 2 * (byte + 1) + 1;  // report byte byte+1, its low digit
        hex[digit] = hex[digit] == '7' ? '8' : '7';
        line = line.left(data) + hex + line.mid(line.indexOf('"', data));
    }
    return lines.join('\n');
}

TEST(trace_replay, a_trace_edited_in_one_byte_stops_at_that_exchange_and_names_it)
{
    const QString original = traces_folder() + "/remote_keys.jsonl";
    QFile in(original);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray text = in.readAll();
    const trace::read_result read = trace::parse({text.constData(), static_cast<std::size_t>(text.size())});
    ASSERT_TRUE(read.ok) << read.error;
    const std::size_t exchanges = trace::exchanges(*read.ok).size();
    ASSERT_GE(exchanges, 3U);

    // The second key: frame byte 1 is its key code.
    QTemporaryDir folder;
    const QString edited = folder.filePath("edited.jsonl");
    QFile out(edited);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(with_one_byte_changed(text, 3, 1));
    out.close();

    const replay_run r = replay(edited, command_of(*read.ok));
    EXPECT_EQ(r.sim_exit, 1) << r.shown();
    EXPECT_TRUE(r.sim_output.contains(QString("exchange 3 of %1").arg(exchanges))) << r.shown();
    EXPECT_TRUE(r.sim_output.contains("differs at report byte 2")) << r.shown();
    EXPECT_TRUE(r.sim_output.contains("expected: remote_key")) << r.shown();
    EXPECT_TRUE(r.sim_output.contains("actual:   remote_key")) << r.shown();
    EXPECT_TRUE(r.sim_output.contains(QString("replayed 2 of %1 exchanges, then a frame differed").arg(exchanges)))
        << r.shown();
}

}  // namespace
