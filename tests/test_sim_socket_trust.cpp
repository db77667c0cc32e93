// zova3-sim serves only where the programs would look for a unit, and its
// socket admits this account only.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "support/build_paths.h"

namespace {

// What one zova3-sim run showed: whether it announced serving, its exit code and output, and the
// socket's mode if one was found while it served.
struct sim_run {
    int exit_code = -1;
    bool served = false;
    QByteArray out;
    QByteArray err;
    std::optional<mode_t> socket_mode;  // the socket's permission bits while it served
};

// Starts zova3-sim with the given runtime directory (empty: none) and socket
// option; a refusing program must end by itself, a serving one is stopped.
sim_run run_sim(const QString& runtime_dir, const QStringList& arguments, const std::string& socket_path)
{
    // XDG_RUNTIME_DIR is removed first so the test's own environment never chooses the default
    // socket's folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    if (!runtime_dir.isEmpty()) {
        env.insert("XDG_RUNTIME_DIR", runtime_dir);
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(testing_support::sim_program(), arguments);
    sim_run r;
    // Reads until the output says serving; five seconds with no output, or the program ending,
    // stops the loop and the run counts as not serving.
    while (!r.out.contains("serving") && p.waitForReadyRead(5000)) {
        r.out += p.readAllStandardOutput();
    }
    r.served = r.out.contains("serving");
    if (r.served) {
        struct stat st {};
        // lstat, not stat, so a link at the socket path is not followed and only a real socket
        // records a mode.
        if (::lstat(socket_path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
            r.socket_mode = st.st_mode & 07777;
        }
        // The serving test expects exit code 0 after this terminate, so zova3-sim must end
        // normally on that signal.
        p.terminate();
    }
    // A refusing program is never terminated here; it gets five seconds to end on its own.
    p.waitForFinished(5000);
    r.exit_code = p.exitCode();
    r.err = p.readAllStandardError();
    return r;
}

TEST(sim_socket_directory, untrusted_directories_are_refused_with_one_line)
{
    QTemporaryDir scratch;
    const QString base = scratch.path();
    QDir(base).mkdir("open");
    ::chmod((base + "/open").toUtf8().constData(), 0777);
    QDir(base).mkdir("private");
    ::chmod((base + "/private").toUtf8().constData(), 0700);
    // link reaches the 0700 private folder through a symlink, so a path through it must be refused
    // although its target is private.
    QFile::link(base + "/private", base + "/link");
    // A runtime directory whose zova3 folder was planted as a link elsewhere.
    QDir(base).mkdir("runtime");
    QFile::link(base + "/private", base + "/runtime/zova3");
    // Runtime directories whose zova3 folder another account could write to,
    // or owns (the runtime variable may name any folder).
    QDir(base).mkpath("runtime-open/zova3");
    ::chmod((base + "/runtime-open/zova3").toUtf8().constData(), 0777);
    QDir(base).mkpath("runtime-foreign/zova3");
    ::chmod((base + "/runtime-foreign/zova3").toUtf8().constData(), 0700);
    // Giving a folder to other ids only works as root, so this case is added only when running as
    // root.
    const bool foreign_owner =
        ::geteuid() == 0 && ::chown((base + "/runtime-foreign/zova3").toUtf8().constData(), 65534, 65534) == 0;

    struct trust_case {
        const char* name;
        QString runtime_dir;  // empty: XDG_RUNTIME_DIR unset
        QString socket;       // empty: the default socket
        QString refused_dir;
    };
    std::vector<trust_case> cases{
        {"world-writable folder", {}, base + "/open/u.sock", base + "/open"},
        {"folder reached through a link", {}, base + "/link/u.sock", base + "/link"},
        {"link, with a runtime directory", base + "/runtime", base + "/link/u.sock", base + "/link"},
        {"world-writable folder, with a runtime directory", base + "/runtime", base + "/open/u.sock", base + "/open"},
        {"default socket in a planted folder", base + "/runtime", {}, base + "/runtime/zova3"},
        {"default socket in a world-writable folder of the runtime directory",
         base + "/runtime-open",
         {},
         base + "/runtime-open/zova3"},
    };
    if (foreign_owner) {
        cases.push_back({"default socket in a folder of another account",
                         base + "/runtime-foreign",
                         {},
                         base + "/runtime-foreign/zova3"});
    }
    for (const trust_case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList arguments;
        if (!c.socket.isEmpty()) {
            arguments << "--socket" << c.socket;
        }
        // No socket path is passed, since a refused run never reaches the lstat.
        const sim_run r = run_sim(c.runtime_dir, arguments, {});
        EXPECT_FALSE(r.served) << r.out.constData();
        EXPECT_EQ(r.exit_code, 1);
        // Exactly one line on standard error, starting with the program's name and naming the
        // refused folder.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
        EXPECT_TRUE(r.err.startsWith("zova3-sim: ")) << r.err.constData();
        EXPECT_TRUE(r.err.contains(c.refused_dir.toUtf8())) << r.err.constData();
        // Checked after every case: private is reachable through the links, so a socket made
        // through them would land there.
        EXPECT_TRUE(QDir(base + "/private").isEmpty()) << "a socket was created";
        EXPECT_TRUE(QDir(base + "/open").isEmpty()) << "a socket was created";
    }
}

TEST(sim_socket_directory, a_private_folder_is_served_with_a_socket_for_this_account_only)
{
    QTemporaryDir scratch;
    const QString base = scratch.path();
    QDir(base).mkdir("private");
    ::chmod((base + "/private").toUtf8().constData(), 0700);
    QDir(base).mkdir("runtime");
    ::chmod((base + "/runtime").toUtf8().constData(), 0700);
    // Whatever the user's umask, the socket never admits anyone else.
    const mode_t old_mask = ::umask(0);

    struct serve_case {
        const char* name;
        QString runtime_dir;
        QStringList arguments;
        std::string socket_path;
    };
    const std::vector<serve_case> cases{
        {"explicit socket, no runtime directory",
         {},
         {"--socket", base + "/private/u.sock"},
         (base + "/private/u.sock").toStdString()},
        {"default socket in the runtime directory",
         base + "/runtime",
         {},
         (base + "/runtime/zova3/zova3-sim.sock").toStdString()},
    };
    for (const serve_case& c : cases) {
        SCOPED_TRACE(c.name);
        const sim_run r = run_sim(c.runtime_dir, c.arguments, c.socket_path);
        EXPECT_TRUE(r.served) << r.err.constData();
        ASSERT_TRUE(r.socket_mode.has_value());
        // Under a zero umask, 0600 can only come from zova3-sim setting the mode itself; std::oct
        // prints a wrong mode in octal.
        EXPECT_EQ(*r.socket_mode, 0600u) << std::oct << *r.socket_mode;
        EXPECT_EQ(r.exit_code, 0);
    }
    ::umask(old_mask);
}

}  // namespace
