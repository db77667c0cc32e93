#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "cli/arguments.h"
#include "remote/keys.h"
#include "sim/options.h"
#include "timing/timing.h"
#include "translations/language.h"

namespace {

QString manual(const char* page)
{
    QFile f(QString(ZOVA_SOURCE_DIR "/packaging/man/%1.1.in").arg(page));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << page;
    // troff escapes the minus sign; the reader sees plain hyphens.
    return QString::fromUtf8(f.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
}

TEST(manual_pages, the_virtual_unit_page_documents_every_option_it_takes)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    sim::add_options(parser);
    std::set<QString> options;
    QRegularExpressionMatchIterator it = QRegularExpression("--([a-z][a-z0-9-]*)").globalMatch(parser.helpText());
    while (it.hasNext()) {
        options.insert(it.next().captured(1));
    }
    options.erase(QStringLiteral("help-all"));  // Qt's own, for its platform options
    ASSERT_GT(options.size(), 15u);
    const QString page = manual("zova3-sim");
    for (const QString& o : options) {
        EXPECT_TRUE(page.contains("--" + o)) << o.toStdString();
    }
}

TEST(manual_pages, the_command_line_page_names_every_timing_parameter)
{
    const QString page = manual("zova3");
    const QString section = page.mid(page.indexOf(".SH TIMING PARAMETERS"));
    for (const auto& p : timing::timing_parameters) {
        EXPECT_TRUE(section.contains(QRegularExpression(QString("\\b%1\\b").arg(QString::fromLatin1(p.name)))))
            << p.name;
    }
}

// Each page names the keys' faces in its own language: the English page as
// the English remote window shows them, the Japanese page as zova3 says them
// in Japanese, which is the Japanese window's face.
TEST(manual_pages, the_command_line_pages_list_the_key_names_zova3_takes_in_their_language)
{
    const std::unique_ptr<QTranslator> japanese = language::translator_for("zova3", "ja");
    ASSERT_NE(japanese, nullptr);
    for (const auto& [page_name, translator] :
         {std::pair<const char*, const QTranslator*>{"zova3", nullptr}, {"ja/zova3", japanese.get()}}) {
        SCOPED_TRACE(page_name);
        const QString page = manual(page_name);
        std::set<std::tuple<QString, int, QString>> listed;
        QRegularExpressionMatchIterator it =
            QRegularExpression("(?m)^([a-z0-9_]+)\\t0x([0-9A-F]{2})\\t(.+)$").globalMatch(page);
        while (it.hasNext()) {
            const auto m = it.next();
            listed.emplace(m.captured(1), m.captured(2).toInt(nullptr, 16), m.captured(3));
        }
        std::set<std::tuple<QString, int, QString>> keys;
        for (const auto& k : remote::remote_keys) {
            QString face = QString::fromUtf8(k.face.data(), static_cast<qsizetype>(k.face.size()));
            if (translator != nullptr) {
                if (const QString t = translator->translate("remote keys", k.face.data()); !t.isEmpty()) {
                    face = t;
                }
            }
            keys.emplace(QString::fromUtf8(k.name.data(), static_cast<qsizetype>(k.name.size())), k.code, face);
        }
        EXPECT_EQ(listed, keys);
    }
}

// The English pages show no Japanese: the windows' texts are named as the
// English windows show them.
TEST(manual_pages, the_english_pages_contain_no_japanese)
{
    const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    for (const char* page : {"zova3", "vsadjust", "vsupdate", "zova3-sim"}) {
        const QString text = manual(page);
        const QRegularExpressionMatch m = japanese.match(text);
        EXPECT_FALSE(m.hasMatch()) << page << ": "
                                   << text.mid(std::max<qsizetype>(0, m.capturedStart() - 40), 80).toStdString();
    }
}

void expect_an_entry_per_usage_line(const QString& page, const QString& heading)
{
    const qsizetype from = page.indexOf(heading);
    ASSERT_GE(from, 0);
    const QString section = page.mid(from, page.indexOf("\n.SH ", from + 1) - from);
    // An entry is ".TP" and then a line whose first word, after its font
    // macro and any quote, is the command's name.
    std::multiset<QString> entries;
    QRegularExpressionMatchIterator it = QRegularExpression(R"((?m)^\.TP\n\.B[IR]? "?([a-z]+))").globalMatch(section);
    while (it.hasNext()) {
        entries.insert(it.next().captured(1));
    }
    std::multiset<QString> commands;
    for (const cli::command_row& row : cli::command_table()) {
        for (std::size_t i = 0; i < row.usage.size(); ++i) {
            commands.insert(QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size())));
        }
    }
    EXPECT_EQ(entries, commands);
}

TEST(manual_pages, the_command_line_pages_have_an_entry_for_each_usage_line_of_each_command)
{
    // The Japanese page is checked like the English one, so that it cannot
    // fall behind when a command is added.
    for (const auto& [name, heading] : {std::pair{"zova3", ".SH COMMANDS"}, std::pair{"ja/zova3", ".SH コマンド"}}) {
        SCOPED_TRACE(name);
        expect_an_entry_per_usage_line(manual(name), QString::fromUtf8(heading));
    }
}

TEST(manual_pages, the_window_pages_give_their_options_and_the_udev_rule)
{
    for (const char* page : {"vsadjust", "vsupdate"}) {
        const QString text = manual(page);
        for (const char* needed : {"--help", "--version", "/usr/lib/udev/rules.d/60-zova3.rules"}) {
            EXPECT_TRUE(text.contains(QLatin1String(needed))) << page << ": " << needed;
        }
    }
    EXPECT_TRUE(manual("vsadjust").contains(".SH PERMISSIONS"));
    for (const char* code : {"\n.B 0\n", "\n.B 1\n", "\n.B 2\n", "\n.B 3\n"}) {
        EXPECT_TRUE(manual("zova3").contains(QLatin1String(code))) << code;
    }
}

}  // namespace
