// zova3 against zova3-sim --link-pace, a unit that carries one report per
// millisecond each way and whose flash takes a real flash's time: a whole
// update of the example package and a 640 x 480 capture, each against the
// protocol's floor, the time the link and the fixed waits alone would take.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

#include "tests/support/build_paths.h"

namespace {

constexpr double tick_ms = 15.0;  // a two-tick wait lasts at least one tick period

struct traced_run {
    double elapsed_ms = 0;
    int exit_code = -1;
    QString output;  // zova3's stdout
    // From zova3-sim's trace.
    long frames = 0;
    long replies = 0;
    long waits = 0;  // the fixed two-tick waits the frames seen imply
};

// The waits each frame brings with it: an erase's exchange waits before and
// after its read, so does the end of the data (after write_start's region),
// each status poll waits before it is sent, and the checksum once after the
// last poll.
long waits_of(const QByteArray& name)
{
    if (name == "erase_sector" || name == "erase_block" || name == "write_start") {
        return 2;
    }
    if (name == "status_poll" || name == "checksum_request") {
        return 1;
    }
    return 0;
}

traced_run run(const QStringList& sim_options, const QStringList& arguments)
{
    traced_run r;
    QTemporaryDir runtime;
    QDir(runtime.path()).mkdir("zova3");
    QFile::setPermissions(runtime.path() + "/zova3", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString trace = runtime.filePath("trace.out");

    QProcess sim;
    sim.setStandardOutputFile(trace);
    sim.start(
        testing_support::sim_program(),
        QStringList{"--socket", runtime.path() + "/zova3/zova3-sim.sock", "--trace", "--link-pace"} + sim_options);
    for (int waited = 0; waited < 5000; waited += 10) {
        QFile out(trace);
        if (out.open(QIODevice::ReadOnly) && out.readAll().contains("serving")) {
            break;
        }
        sim.waitForFinished(10);
    }

    QProcess zova3;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    zova3.setProcessEnvironment(env);
    zova3.setWorkingDirectory(runtime.path());
    QElapsedTimer timer;
    timer.start();
    zova3.start(testing_support::zova3_program(), arguments);
    zova3.waitForFinished(600000);
    r.elapsed_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    r.exit_code = zova3.exitCode();
    r.output = QString::fromUtf8(zova3.readAllStandardOutput());

    sim.terminate();
    sim.waitForFinished(10000);
    QFile out(trace);
    if (!out.open(QIODevice::ReadOnly)) {
        return r;
    }
    static const QRegularExpression counts("(\\d+) frames received, (\\d+) replies made");
    for (const QByteArray& line : out.readAll().split('\n')) {
        const QRegularExpressionMatch m = counts.match(QString::fromLatin1(line));
        if (m.hasMatch()) {
            r.frames = m.captured(1).toLong();
            r.replies = m.captured(2).toLong();
        }
        r.waits += waits_of(line.simplified().split(' ').value(0));
    }
    return r;
}

void print(const char* what, const traced_run& r)
{
    // Every report takes its own millisecond: a reply comes only after the
    // frame it answers, and the next frame only after the replies it waits for.
    const double floor_ms = static_cast<double>(r.frames + r.replies) + static_cast<double>(r.waits) * tick_ms;
    std::printf(
        "%s: exit %d, %.0f ms; %ld frames out, %ld reports in, %ld two-tick waits; "
        "floor %.0f ms; ratio %.2f\n",
        what, r.exit_code, r.elapsed_ms, r.frames, r.replies, r.waits, floor_ms, r.elapsed_ms / floor_ms);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf(
        "zova3 on a paced link (zova3-sim --link-pace: 1 report/ms each way, sector erase 45 ms,\n"
        "block erase 120 ms, checksum 100 us/KiB). The floor counts each report as 1 ms and each\n"
        "two-tick wait as one tick (15 ms); the flash's own time is not in it.\n");
    print("update examples/example.z3b",
          run({}, {"update", "-q", testing_support::source_path("examples/example.z3b")}));
    const traced_run capture = run({"--picture-size", "633x470"}, {"capture", "-o", "frame.bmp"});
    print("capture 640 x 480", capture);
    if (!capture.output.contains("picture 640 x 480")) {
        std::printf("(the picture was not 640 x 480: %s)\n", qPrintable(capture.output.section('\n', 0, 0)));
    }
    return 0;
}
