// zova3 speaks the terminal's language: Japanese under a Japanese locale,
// English under the C locale and any language it has no translation for.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct spoken {
    QString out;
    QString err;
    int exit_code = -1;
};

spoken run_zova3(const std::vector<std::pair<const char*, const char*>>& locale, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        env.remove(name);
    }
    for (const auto& [name, value] : locale) {
        env.insert(name, value);
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(ZOVA3_PROGRAM, arguments);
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
            EXPECT_TRUE(help.out.contains(QString::fromUtf8(command))) << command;
        }
    }
}

}  // namespace
