// zova3 speaks the terminal's language: Japanese under a Japanese locale,
// English under the C locale and any language it has no translation for.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include "cli/command.h"
#include "support/build_paths.h"

namespace {

// Output of one zova3 run; when the run does not finish in time both texts stay empty and
// exit_code stays -1, so any exit-code check fails.
struct spoken {
    QString out;
    QString err;
    int exit_code = -1;
};

// Starts from the system environment, strips the locale variables, then adds only the case's
// pairs, so the case alone decides the language; waits up to 10 s and returns an empty spoken on
// time-out.
spoken run_zova3(const std::vector<std::pair<const char*, const char*>>& locale, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All four must go: a LANGUAGE or LC_ALL inherited from the shell running the tests would
    // outrank the case's LANG and flip the expected language.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        env.remove(name);
    }
    for (const auto& [name, value] : locale) {
        env.insert(name, value);
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(testing_support::zova3_program(), arguments);
    // On time-out the process is left to QProcess's destructor and the default spoken is returned.
    if (!p.waitForFinished(10000)) {
        return {};
    }
    return {QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()), p.exitCode()};
}

TEST(zova3_language, help_and_errors_follow_the_locale)
{
    struct locale_case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> locale;
        bool japanese;
    };
    // The cases pin precedence: LC_MESSAGES over LANG, LANGUAGE over LANG, LC_ALL=C over LANGUAGE,
    // LANGUAGE=en over a Japanese LANG, and a locale with no translation (French) falling back to
    // English.
    const std::vector<locale_case> cases{
        {"nothing set", {}, false},
        {"LC_ALL=C", {{"LC_ALL", "C"}}, false},
        {"LANG=C.UTF-8", {{"LANG", "C.UTF-8"}}, false},
        {"LANG=ja_JP.UTF-8", {{"LANG", "ja_JP.UTF-8"}}, true},
        {"LC_MESSAGES=ja_JP.UTF-8 LANG=en_US.UTF-8", {{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "en_US.UTF-8"}}, true},
        {"LANGUAGE=ja LANG=de_DE.UTF-8", {{"LANGUAGE", "ja"}, {"LANG", "de_DE.UTF-8"}}, true},
        {"LANGUAGE=ja LC_ALL=C: C wins", {{"LANGUAGE", "ja"}, {"LC_ALL", "C"}}, false},
        {"LANGUAGE=en LANG=ja_JP.UTF-8", {{"LANGUAGE", "en"}, {"LANG", "ja_JP.UTF-8"}}, false},
        {"LANG=fr_FR.UTF-8: no French", {{"LANG", "fr_FR.UTF-8"}}, false},
    };
    for (const locale_case& c : cases) {
        SCOPED_TRACE(c.what);
        const spoken help = run_zova3(c.locale, {"--help"});
        EXPECT_EQ(help.exit_code, 0);
        const spoken wrong = run_zova3(c.locale, {"frobnicate"});
        // A command zova3 does not know must end with exit 2, unlike --help's 0.
        EXPECT_EQ(wrong.exit_code, 2);
        if (c.japanese) {
            EXPECT_TRUE(help.out.startsWith(
                QStringLiteral("使い方: zova3 [--record ファイル] [--device パス] コマンド [オプション]\n")))
                << help.out.toStdString();
            EXPECT_TRUE(help.out.contains(QStringLiteral("  3  ZOVA-3 がない"))) << help.out.toStdString();
            EXPECT_EQ(
                wrong.err,
                QStringLiteral("zova3: コマンドではありません: frobnicate (使い方は zova3 --help で見られます)\n"));
        } else {
            EXPECT_TRUE(
                help.out.startsWith(QStringLiteral("Usage: zova3 [--record FILE] [--device PATH] COMMAND [OPTIONS]\n")))
                << help.out.toStdString();
            EXPECT_TRUE(help.out.contains(QStringLiteral("  3  no unit"))) << help.out.toStdString();
            EXPECT_EQ(wrong.err, QStringLiteral("zova3: unknown command: frobnicate (zova3 --help shows the usage)\n"));
        }
        // Command and option names stay what scripts type.
        for (const char* command :
             {"\n  list [--json]", "\n  update PACKAGE.z3b [--mcu-write]", "\n  capture -o FILE"}) {
            // Each fragment begins with a newline and two spaces, so it matches only at the start
            // of a help line, in either language.
            EXPECT_TRUE(help.out.contains(QString::fromUtf8(command))) << command;
        }
    }
}

// Every line zova3 prints, for a walk through its help, usage errors, file
// and trace errors and a missing unit, is in the run's language: no Japanese
// under English or C, and no English sentence left under Japanese (command,
// option, key and parameter names stay what scripts type).
TEST(zova3_language, one_language_per_run)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A trace with a header line followed by a record holding only "t", so the trace command gets
    // past opening the file and fails on the record.
    QFile trace(dir.filePath("bad.jsonl"));
    ASSERT_TRUE(trace.open(QIODevice::WriteOnly));
    trace.write("{\"format\":\"zova3-trace\",\"version\":\"1.0\"}\n{\"t\":1}\n");
    trace.close();
    QFile timing(dir.filePath("short.bin"));
    ASSERT_TRUE(timing.open(QIODevice::WriteOnly));
    // Ten zero bytes for timing show to refuse, giving a file error to check.
    timing.write(QByteArray(10, '\0'));
    timing.close();

    // The walk mixes usage errors, file errors and a --device path that does not exist, plain and
    // with --json, for the missing-unit message.
    std::vector<QStringList> walk{
        {"--help"},
        {"freeze", "maybe"},
        {"timing", "set", "h2pos=-1"},
        {"key", "0x1FF"},
        {"key", "nokey"},
        {"timing", "show", dir.filePath("short.bin")},
        {"timing", "diff", dir.filePath("missing.bin")},
        {"load", dir.filePath("missing.bin")},
        {"update", dir.filePath("missing.z3b")},
        {"trace", dir.filePath("bad.jsonl")},
        {"trace", dir.filePath("missing.jsonl")},
        {"--device", dir.filePath("no-unit"), "check"},
        {"--json", "--device", dir.filePath("no-unit"), "check"},
    };
    // Each command's own --help is added, so every help page is checked in all three locales.
    for (const char* command :
         {"help", "list", "check", "update", "load", "timing", "key", "capture", "freeze", "trace", "completion"}) {
        walk.push_back({QString::fromLatin1(command), "--help"});
    }
    // Flags CJK punctuation, hiragana and katakana (U+3000 to U+30FF), CJK ideographs and
    // full-width forms.
    const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    // Three English words in a row make a sentence; names and usage lines
    // (update PACKAGE.z3b [--mcu-write]) are no sentence.
    const QRegularExpression sentence(QStringLiteral("\\b[A-Za-z]{2,} [a-z]{2,} [a-z]{2,}\\b"));
    // A usage line of three words (timing profile list) is no sentence either.
    QStringList usages;
    // Usage lines come from the command table itself, so a new three-word usage is exempt without
    // this test changing.
    for (const cli::command_row& row : cli::command_table()) {
        for (const cli::usage_line& u : row.usage) {
            usages << QString::fromUtf8(u.usage.data(), static_cast<qsizetype>(u.usage.size()));
        }
    }
    // Trims the line and drops a leading "zova3 " (six characters): "  zova3 timing profile list"
    // is compared as "timing profile list".
    const auto is_usage = [&](const QString& line) {
        const QString words = line.trimmed();
        return usages.contains(words.startsWith("zova3 ") ? words.mid(6) : words);
    };
    const std::vector<std::pair<const char*, const char*>> english{{"LANG", "en_US.UTF-8"}};
    const std::vector<std::pair<const char*, const char*>> c_locale{{"LC_ALL", "C"}};
    const std::vector<std::pair<const char*, const char*>> ja{{"LANG", "ja_JP.UTF-8"}};
    for (const QStringList& arguments : walk) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        // Under English and under C, no line may hold a single Japanese character.
        for (const auto& locale : {english, c_locale}) {
            const spoken s = run_zova3(locale, arguments);
            for (const QString& line : (s.out + s.err).split('\n')) {
                EXPECT_FALSE(japanese.match(line).hasMatch()) << line.toStdString();
            }
        }
        const spoken s = run_zova3(ja, arguments);
        // An empty Japanese run would pass the sentence check vacuously, so some output is
        // required.
        EXPECT_FALSE((s.out + s.err).isEmpty());
        for (const QString& line : (s.out + s.err).split('\n')) {
            // A line with any Japanese character is skipped whole, so English option names inside
            // a Japanese line are allowed.
            if (japanese.match(line).hasMatch() || is_usage(line)) {
                continue;
            }
            // "no such file" would match here; "Usage: zova3" would not, since the colon breaks
            // the run of words.
            EXPECT_FALSE(sentence.match(line).hasMatch()) << line.toStdString();
        }
    }
}

}  // namespace
