// zova3 run as a program against zova3-sim over a real socket, both in a
// private runtime directory, with the unit's frames read back from its trace.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/build_paths.h"
#include "support/file_bytes.h"

namespace testing_support {

using bytes8 = std::array<std::uint8_t, 8>;

// What zova3 sends first in every run that looks for a unit.
inline constexpr bytes8 presence{0x02, 0, 0, 0, 0, 0, 0, 0};

struct traced_frame {
    QString name;  // the unit's name for the command, "data" for flash data
    bytes8 bytes{};
};

struct zova3_outcome {
    int exit_code = -1;
    QString out;
    QString err;
};

// A run's exit code and output, for the message of a failed expectation.
inline std::string shown(const zova3_outcome& o)
{
    return QString("exit %1\nstdout: %2\nstderr: %3").arg(o.exit_code).arg(o.out, o.err).toStdString();
}

// The bytes of traced frames, without their names.
inline std::vector<bytes8> bytes_of(const std::vector<traced_frame>& frames)
{
    std::vector<bytes8> out;
    for (const traced_frame& f : frames) {
        out.push_back(f.bytes);
    }
    return out;
}

class zova3_bench {
public:
    zova3_bench()
    {
        QDir(runtime_.path()).mkdir("zova3");
        QFile::setPermissions(runtime_.path() + "/zova3", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~zova3_bench()
    {
        stop_sim();
        for (auto& p : others_) {
            if (p) {
                p->terminate();
                p->waitForFinished(5000);
            }
        }
    }

    // Starts zova3-sim tracing every frame, with further options of its own.
    bool start_sim(const QStringList& options = {})
    {
        sim_ = start("zova3-sim", QStringList{"--socket", socket_path(), "--trace"} + options);
        return sim_ != nullptr;
    }
    // The unit pulled out: zova3-sim ends at once, its socket closes.
    void kill_sim()
    {
        if (sim_) {
            sim_->kill();
            sim_->waitForFinished(5000);
        }
    }
    // One more unit beside the first, at <name>.sock in the same folder, not traced.
    bool start_other_sim(const QString& name, const QStringList& options = {})
    {
        others_.push_back(start(name, QStringList{"--socket", unit_folder() + "/" + name + ".sock"} + options));
        return others_.back() != nullptr;
    }
    QString unit_folder() const { return runtime_.path() + "/zova3"; }

    // Stops zova3-sim (which saves its flash when asked to) and returns the
    // frames it received, in order.
    std::vector<traced_frame> stop_sim()
    {
        std::vector<traced_frame> frames;
        if (!sim_) {
            return frames;
        }
        sim_->terminate();
        sim_->waitForFinished(10000);
        sim_.reset();
        QFile trace(output_of("zova3-sim"));
        if (!trace.open(QIODevice::ReadOnly)) {
            return frames;
        }
        for (const QByteArray& line : trace.readAll().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() != 9 || line.startsWith("zova3-sim")) {
                continue;
            }
            traced_frame f;
            f.name = QString::fromLatin1(words[0]);
            bool ok = true;
            for (int i = 0; i < 8 && ok; ++i) {
                f.bytes[i] = static_cast<std::uint8_t>(words[i + 1].toUInt(&ok, 16));
            }
            if (ok) {
                frames.push_back(f);
            }
        }
        return frames;
    }

    // zova3 started and left running, its output to be read as it comes.
    std::unique_ptr<QProcess> launch(const QStringList& arguments)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(files_.path());
        p->start(testing_support::zova3_program(), arguments);
        return p;
    }
    // Waits for a launched zova3 to end; what it printed before is in seen.
    static zova3_outcome finish(QProcess& p, const QString& seen = {}, int timeout_ms = 120000)
    {
        zova3_outcome o;
        if (!p.waitForFinished(timeout_ms)) {
            p.kill();
            p.waitForFinished();
            o.err = "zova3 did not finish";
            return o;
        }
        o.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        o.out = seen + QString::fromUtf8(p.readAllStandardOutput());
        o.err = QString::fromUtf8(p.readAllStandardError());
        return o;
    }
    zova3_outcome run(const QStringList& arguments, int timeout_ms = 120000)
    {
        return finish(*launch(arguments), {}, timeout_ms);
    }
    // Reads a launched zova3's output until text shows up; false after 10 s without it.
    static bool read_until(QProcess& p, QString& seen, const QString& text)
    {
        while (!seen.contains(text) && p.waitForReadyRead(10000)) {
            seen += QString::fromUtf8(p.readAllStandardOutput());
        }
        return seen.contains(text);
    }

    QString socket_path() const { return runtime_.path() + "/zova3/zova3-sim.sock"; }
    // A scratch folder for the test's files; zova3 runs in it.
    QString file(const QString& name) const { return files_.filePath(name); }

private:
    QString output_of(const QString& name) const { return output_.filePath(name + ".out"); }

    // zova3-sim with its output in a file, so that a long trace never fills a
    // pipe that nobody reads while zova3 runs; ready once it says it serves.
    std::unique_ptr<QProcess> start(const QString& name, const QStringList& arguments)
    {
        auto p = std::make_unique<QProcess>();
        p->setStandardOutputFile(output_of(name));
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(testing_support::sim_program(), arguments);
        for (int waited = 0; waited < 5000; waited += 10) {
            QFile out(output_of(name));
            if (out.open(QIODevice::ReadOnly) && out.readAll().contains("serving")) {
                return p;
            }
            if (p->waitForFinished(10)) {
                break;
            }
        }
        return nullptr;
    }

    QTemporaryDir runtime_;
    QTemporaryDir output_;
    QTemporaryDir files_;
    std::unique_ptr<QProcess> sim_;
    std::vector<std::unique_ptr<QProcess>> others_;
};

// The frames that are commands, without flash data.
inline std::vector<traced_frame> commands_of(const std::vector<traced_frame>& frames)
{
    std::vector<traced_frame> out;
    for (const traced_frame& f : frames) {
        if (f.name != "data") {
            out.push_back(f);
        }
    }
    return out;
}

}  // namespace testing_support

namespace testing_support {

// The frames of each zova3 run, split where each run begins with its
// presence query.
inline std::vector<std::vector<traced_frame>> runs_of(const std::vector<traced_frame>& frames)
{
    std::vector<std::vector<traced_frame>> runs;
    for (const traced_frame& f : frames) {
        if (f.name == "presence_query" || runs.empty()) {
            runs.emplace_back();
        }
        runs.back().push_back(f);
    }
    return runs;
}

}  // namespace testing_support
