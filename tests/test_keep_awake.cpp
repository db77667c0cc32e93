// No sleep, shutdown or idle action while the unit's flash is written: each
// kind of flash write holds one logind inhibitor in block mode from before
// its first frame to after its last, lets it go as the write ends however it
// ends, and goes ahead without one where there is no logind. Nothing else
// takes one. First against an in-process logind double, with the frames the
// unit saw; then zova3 against a mocked logind on a private system bus.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

#include "adjust/capture_window.h"
#include "adjust/main_window.h"
#include "adjust/remote_window.h"
#include "adjust/timing_window.h"
#include "adjust/windows.h"
#include "devicelink/commands.h"
#include "flash_fixture.h"
#include "support/build_paths.h"
#include "support/doubles.h"
#include "support/inhibit_double.h"
#include "support/zova3_bench.h"
#include "update/mcu_dialog.h"
#include "update/update_window.h"

namespace {

using flash_testing::pattern;
using testing_support::recording_bus;
using testing_support::shown;
using testing_support::zova3_bench;
using testing_support::zova3_outcome;

const QString blocked = QStringLiteral("sleep:shutdown:idle:handle-lid-switch");

class keep_awake : public flash_testing::flash_test {
protected:
    void TearDown() override
    {
        delete update::form2();
        if (adjust::Form6* f = adjust::form6()) {
            f->close();
            delete f;
        }
        flash_test::TearDown();
    }
    void run_package(update::Form1& form, const QString& package)
    {
        doubles.dialogs.answers.push_back(package);
        QTest::mouseClick(form.Command21, Qt::LeftButton);
    }

    testing_support::desktop_doubles doubles;
    recording_bus logind;
};

// How many inhibitors were held as each frame reached the unit.
struct watched_frames {
    std::vector<int> held;
    std::vector<std::uint8_t> codes;
};

TEST_F(keep_awake, each_flash_write_holds_one_inhibitor_from_its_first_frame_to_its_last)
{
    const QString examples = testing_support::source_path("examples");
    const QString bin = write_file("a.bin", pattern(4096, 1));
    struct write_case {
        const char* name;
        QString why;
        std::function<void()> prepare;  // runs before the watch starts
        std::function<void()> write;
        std::uint8_t first_code;  // of the write's first frame
    };
    std::unique_ptr<update::Form1> updater;
    std::unique_ptr<adjust::Form1> adjuster;
    const std::vector<write_case> cases{
        {"a package in vsupdate", QStringLiteral("ZOVA-3のアップデート：example.z3b"),
         [&] { updater = std::make_unique<update::Form1>(); },
         [&] { run_package(*updater, examples + "/example.z3b"); }, devicelink::code_erase_block},
        {"the microcontroller write start", QStringLiteral("ZOVA-3のマイコン書き込みの開始"),
         [&] {
             updater = std::make_unique<update::Form1>();
             run_package(*updater, examples + "/example.z3b");
             logind.requests.clear();
         },
         [&] { QTest::mouseClick(update::form2()->Command1, Qt::LeftButton); }, devicelink::code_mcu_write},
        {"a command-file load in vsadjust", QStringLiteral("ZOVA-3のフラッシュへの書き込み：a.bin"),
         [&] { adjuster = std::make_unique<adjust::Form1>(); },
         [&] {
             doubles.dialogs.answers.push_back(bin);
             QTest::mouseClick(adjuster->Command10, Qt::LeftButton);
         },
         devicelink::code_erase_sector},
    };
    for (const write_case& c : cases) {
        SCOPED_TRACE(c.name);
        logind.requests.clear();
        c.prepare();
        ASSERT_EQ(logind.held(), 0);
        watched_frames seen;
        unit.trace = [&](const std::string&) {
            seen.held.push_back(logind.held());
            seen.codes.push_back(unit.log.back().data ? 0 : unit.log.back().bytes[0]);
        };
        c.write();
        unit.trace = nullptr;

        ASSERT_EQ(logind.requests.size(), 1u);
        const recording_bus::request& r = logind.requests[0];
        EXPECT_EQ(r.what, blocked);
        EXPECT_EQ(r.how, QStringLiteral("block"));
        EXPECT_EQ(r.who, QString::fromLocal8Bit(program_invocation_short_name));
        EXPECT_EQ(r.why, c.why);
        ASSERT_FALSE(seen.codes.empty());
        EXPECT_EQ(seen.codes.front(), c.first_code);
        EXPECT_EQ(std::count(seen.held.begin(), seen.held.end(), 1), static_cast<long>(seen.held.size()))
            << "every frame of the write went out under the inhibitor";
        EXPECT_EQ(logind.held(), 0) << "released once the write ended";
        delete update::form2();
        updater.reset();
        adjuster.reset();
    }
}

// The cable pulled in the middle of a package: the inhibitor goes at once,
// the window is still open, and Text2 says what is done, what was cut and
// the way back.
TEST_F(keep_awake, a_unit_lost_mid_package_releases_the_inhibitor_and_names_the_way_back)
{
    write_file("a.bin", pattern(64, 1));
    write_file("b.bin", pattern(4096, 2));
    write_file("c.bin", pattern(64, 3));
    const QString package = write_file("update.z3b", QByteArray("download,a.bin,&H100000\r\ndownload,b.bin,&H200000\r\n"
                                                                "download,c.bin,&H300000\r\n"));
    update::Form1 form;
    std::uint32_t data = 0;
    int held_at_pull = -1;
    unit.trace = [&](const std::string&) {
        if (unit.log.back().data && ++data == 8 + 100) {  // a.bin's 8 frames, then 100 of b.bin's
            held_at_pull = logind.held();
            platform.unplug(unit);
        }
    };
    run_package(form, package);
    unit.trace = nullptr;
    EXPECT_EQ(held_at_pull, 1);
    EXPECT_EQ(logind.held(), 0);
    EXPECT_EQ(logind.requests.size(), 1u);
    EXPECT_EQ(form.Text1->text(), QStringLiteral("書き込みエラーが発生しました。"));
    EXPECT_EQ(form.Text2->text(),
              QStringLiteral("ZOVA-3との接続が切れました。　完了：1番目 a.bin　中断：2番目 b.bin　"
                             "ZOVA-3の電源を切らず、接続したままにしてください。"
                             "同じパッケージをもう一度実行すると、すべてのイメージを書き直します。"));
    EXPECT_EQ(sim::flash_bytes(unit, 0x100000, 64), pattern(64, 1));
}

// Without logind (a container, a minimal system) the package is written as
// with one, and the windows say nothing of it.
TEST_F(keep_awake, without_logind_the_write_goes_ahead_and_the_window_says_nothing)
{
    write_file("a.bin", pattern(4096, 1));
    const QString package = write_file("update.z3b", QByteArray("download,a.bin,&H100000\r\n"));
    std::vector<QString> texts[2];
    std::vector<std::vector<std::uint8_t>> sent[2];
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        logind.answers = answers;
        logind.requests.clear();
        unit.log.clear();
        update::Form1 form;
        run_package(form, package);
        EXPECT_EQ(logind.requests.size(), 1u);
        texts[answers] = {form.Text1->text(), form.Text2->text()};
        for (const auto& f : unit.log) {
            sent[answers].emplace_back(f.bytes.begin(), f.bytes.end());
        }
        EXPECT_EQ(sim::flash_bytes(unit, 0x100000, 4096), pattern(4096, 1));
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[0][0], QStringLiteral("アップデート　正常終了"));
    EXPECT_EQ(sent[0], sent[1]);
}

// A package refused whole sends nothing, and keeps nothing awake.
TEST_F(keep_awake, a_package_refused_whole_takes_none)
{
    update::Form1 form;
    run_package(form, write_file("update.z3b", QByteArray("download,missing.bin,&H100000\r\n")));
    EXPECT_EQ(form.Text1->text(), QStringLiteral("ファイル オープン　エラー"));
    EXPECT_TRUE(logind.requests.empty());
}

// A capture, a timing session and the remote keys write no flash: no inhibitor.
TEST_F(keep_awake, capture_timing_and_remote_keys_take_none)
{
    adjust::Form1 form;
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    adjust::Form5* capture = adjust::form5();
    ASSERT_NE(capture, nullptr);
    unit.log.clear();
    QTest::mouseClick(capture->Command2, Qt::LeftButton);
    const auto c = commands();
    EXPECT_TRUE(std::any_of(c.begin(), c.end(), [](const sim::frame& f) { return f[0] == devicelink::code_line_read; }))
        << "the read-out ran";
    capture->close();

    QTest::mouseClick(form.Command1, Qt::LeftButton);
    ASSERT_NE(adjust::form6(), nullptr);
    adjust::form6()->h2pos->setValue(adjust::form6()->h2pos->value() + 1);
    adjust::form6()->close();

    adjust::show_form2();
    ASSERT_NE(adjust::form2(), nullptr);
    QPushButton* key =
        adjust::form2()->findChild<QPushButton*>(QStringLiteral("Command%1").arg(adjust::remote_buttons[1].number));
    ASSERT_NE(key, nullptr);
    QTest::mouseClick(key, Qt::LeftButton);
    adjust::form2()->close();
    EXPECT_TRUE(logind.requests.empty());
}

// ---- zova3 against a mocked logind on a private system bus ----

// A bus of its own with python-dbusmock's logind on it, for as long as the
// object lives; the programs started meanwhile take it for their system bus.
class mocked_logind {
public:
    mocked_logind()
    {
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!daemon_.waitForReadyRead(10000)) {
            return;
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        saved_ = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toLocal8Bit());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        mock_.setProcessEnvironment(env);
        mock_.start("/usr/bin/python3",
                    {"-m", "dbusmock", "--template", "logind", "--logfile", folder_.filePath("calls.log")});
        QDBusConnection bus = connection();
        for (int i = 0; i < 200 && bus.isConnected(); ++i) {
            if (bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1"))) {
                ready_ = true;
                return;
            }
            QTest::qWait(50);
        }
    }
    ~mocked_logind()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("mocked-logind"));
        mock_.kill();
        mock_.waitForFinished();
        daemon_.kill();
        daemon_.waitForFinished();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", saved_);
    }
    bool ready() const { return ready_; }

    // The inhibitors logind holds now: what, who, why, mode.
    std::vector<QStringList> inhibitors()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
        const QDBusMessage reply = connection().call(call);
        std::vector<QStringList> out;
        if (reply.type() != QDBusMessage::ReplyMessage) {
            out.push_back({QStringLiteral("error"), reply.errorMessage()});
            return out;
        }
        const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            list.beginStructure();
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            out.push_back({what, who, why, mode});
        }
        list.endArray();
        return out;
    }
    // Inhibit calls logind has seen.
    int inhibit_calls() const
    {
        QFile log(folder_.filePath("calls.log"));
        if (!log.open(QIODevice::ReadOnly)) {
            return 0;
        }
        return static_cast<int>(log.readAll().count(" Inhibit "));
    }

private:
    QDBusConnection connection() const
    {
        return QDBusConnection::connectToBus(address_, QStringLiteral("mocked-logind"));
    }
    QTemporaryDir folder_;
    QProcess daemon_;
    QProcess mock_;
    QString address_;
    QByteArray saved_;
    bool ready_ = false;
};

// A package of two images, the second long enough on a paced link to be
// caught in the middle.
QString two_images(const zova3_bench& bench)
{
    testing_support::write_all(bench.file("small.bin"), QByteArray(64, '\x11'));
    testing_support::write_all(bench.file("big.bin"), QByteArray(16384, '\x5A'));
    const QString path = bench.file("two.z3b");
    testing_support::write_all(path, "download,small.bin,&H100000\r\ndownload,big.bin,&H200000\r\n");
    return path;
}

TEST(zova3_keep_awake, logind_sees_one_block_inhibitor_during_each_write_and_none_after)
{
    mocked_logind logind;
    ASSERT_TRUE(logind.ready());
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim({"--link-pace"}));
    const QString package = two_images(bench);

    const auto update = bench.launch({"update", package});
    QString seen;
    ASSERT_TRUE(zova3_bench::read_until(*update, seen, "download big.bin"));
    const std::vector<QStringList> during = logind.inhibitors();
    const zova3_outcome done = zova3_bench::finish(*update, seen);
    EXPECT_EQ(done.exit_code, 0) << shown(done);
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0], (QStringList{blocked, "zova3", "updating the ZOVA-3 from " + package, "block"}));
    EXPECT_TRUE(logind.inhibitors().empty());
    EXPECT_EQ(logind.inhibit_calls(), 1);

    const zova3_outcome load = bench.run({"load", bench.file("big.bin")});
    EXPECT_EQ(load.exit_code, 0) << shown(load);
    EXPECT_EQ(logind.inhibit_calls(), 2);
    EXPECT_TRUE(logind.inhibitors().empty());

    const zova3_outcome capture = bench.run({"capture", "-o", bench.file("frame.bmp")});
    EXPECT_EQ(capture.exit_code, 0) << shown(capture);
    const zova3_outcome timing = bench.run({"timing", "set", "h2pos=100"});
    EXPECT_EQ(timing.exit_code, 0) << shown(timing);
    const zova3_outcome key = bench.run({"key", "menu"});
    EXPECT_EQ(key.exit_code, 0) << shown(key);
    EXPECT_EQ(logind.inhibit_calls(), 2) << "capture, timing and keys take none";
}

// The unit lost in the middle of the second image: logind's inhibitor goes,
// and zova3 says what was completed, what was cut and the way back, in text
// and in the JSON document.
TEST(zova3_keep_awake, a_unit_lost_mid_package_names_the_way_back)
{
    mocked_logind logind;
    ASSERT_TRUE(logind.ready());
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json);
        zova3_bench bench;
        ASSERT_TRUE(bench.start_sim({"--link-pace"}));
        const QString package = two_images(bench);
        QStringList arguments{"update", package};
        if (json) {
            arguments.append("--json");
        }
        const auto update = bench.launch(arguments);
        // The first image takes a few hundred milliseconds on the paced link,
        // the second two seconds.
        QTest::qWait(1000);
        ASSERT_EQ(update->state(), QProcess::Running);
        const QString seen;
        EXPECT_EQ(logind.inhibitors().size(), 1u);
        bench.kill_sim();
        const zova3_outcome o = zova3_bench::finish(*update, seen);
        EXPECT_EQ(o.exit_code, 1) << shown(o);
        EXPECT_TRUE(logind.inhibitors().empty());
        const QStringList expected{
            "zova3: completed: entry 1 (download small.bin)",
            "zova3: cut: entry 2 (download big.bin); its part of the flash is erased or half written",
            "zova3: keep the ZOVA-3 switched on and connected until it is updated",
            "zova3: running the same package again rewrites every image: zova3 update " + package,
        };
        for (const QString& line : expected) {
            EXPECT_TRUE(o.err.contains(line + "\n")) << line.toStdString() << "\n" << shown(o);
        }
        if (json) {
            // A failed run's document is the error document; what the update
            // reported is inside it.
            const QJsonObject document = QJsonDocument::fromJson(o.out.toUtf8()).object()["error"].toObject();
            EXPECT_EQ(document["code"].toInt(), 1) << shown(o);
            EXPECT_EQ(document["result"].toString(), "failed") << shown(o);
            EXPECT_EQ(document["completed"].toArray(),
                      (QJsonArray{QJsonObject{{"position", 1}, {"kind", "download"}, {"file", "small.bin"}}}));
            EXPECT_EQ(document["cut"].toObject(),
                      (QJsonObject{{"position", 2}, {"kind", "download"}, {"file", "big.bin"}}));
        }
    }
}

// No system bus at all: the write goes ahead; -v says so in one line, and
// without -v nothing is said.
TEST(zova3_keep_awake, without_a_system_bus_the_write_goes_ahead)
{
    zova3_bench bench;
    ASSERT_TRUE(bench.start_sim());
    testing_support::write_all(bench.file("a.bin"), QByteArray(4096, '\x21'));
    const zova3_outcome quiet = bench.run({"load", bench.file("a.bin")});
    EXPECT_EQ(quiet.exit_code, 0) << shown(quiet);
    EXPECT_FALSE(quiet.err.contains("inhibitor")) << shown(quiet);
    const zova3_outcome verbose = bench.run({"-v", "load", bench.file("a.bin")});
    EXPECT_EQ(verbose.exit_code, 0) << shown(verbose);
    EXPECT_EQ(verbose.err.count("zova3: no sleep inhibitor ("), 1) << shown(verbose);
    EXPECT_TRUE(verbose.err.contains("): the computer may sleep during the write\n")) << shown(verbose);
}

}  // namespace
