#include <QCommandLineParser>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/global_options.h"
#include "remote/keys.h"
#include "sim/options.h"
#include "support/build_paths.h"
#include "timing/timing.h"
#include "translations/language.h"

namespace {

QString manual(const char* page)
{
    QFile f(testing_support::source_path("packaging/man/%1.1.in").arg(page));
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
    for (const char* name : {"zova3-sim", "ja/zova3-sim"}) {
        const QString page = manual(name);
        for (const QString& o : options) {
            EXPECT_TRUE(page.contains("--" + o)) << name << ": " << o.toStdString();
        }
    }
}

// Every program has its page in Japanese too, installed beside the English
// one, with the same sections' entries.
TEST(manual_pages, every_page_has_a_japanese_page_with_the_same_entries)
{
    for (const char* name : {"vsadjust", "vsupdate", "zova3", "zova3-sim"}) {
        const QString english = manual(name);
        const QString japanese = manual(QString("ja/%1").arg(name).toUtf8().constData());
        EXPECT_EQ(japanese.count("\n.TP\n"), english.count("\n.TP\n")) << name;
        EXPECT_EQ(japanese.count("\n.SH "), english.count("\n.SH ")) << name;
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

// What a page or --help documents is checked against what zova3 takes: its
// command table (names, options, usage lines), the options of every command
// and its exit codes.

QString text_of(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::set<int> exit_codes()
{
    return {cli::exit_ok,      cli::exit_failed, cli::exit_usage,
            cli::exit_no_unit, cli::exit_in_use, cli::exit_interrupted};
}

// The options before the command and those every command takes, as both the
// pages and --help list them: the global options, --help with -h, --version.
std::set<QString> program_options()
{
    std::set<QString> options{"-h", "--help", "--version"};
    for (const QString& o : cli::global_option_names()) {
        options.insert(o);
    }
    return options;
}

// The options a command of the table takes by its own row.
std::set<QString> options_of(const cli::command_row& row)
{
    std::set<QString> options;
    for (std::string_view f : row.flags) {
        options.insert(text_of(f));
    }
    if (row.output) {
        options.insert("-o");
    }
    if (row.address) {
        options.insert("--address");
    }
    if (row.note) {
        options.insert("--note");
    }
    return options;
}

QString section(const QString& page, const QString& heading)
{
    const qsizetype from = page.indexOf("\n.SH " + heading + "\n");
    EXPECT_GE(from, 0) << heading.toStdString();
    const qsizetype end = page.indexOf("\n.SH ", from + 1);
    return from < 0 ? QString() : page.mid(from, end - from);
}

// The first line of each entry (after .TP) of a section.
QStringList entry_headings(const QString& section)
{
    QStringList headings;
    QRegularExpressionMatchIterator it = QRegularExpression(R"((?m)^\.TP\n(.*)$)").globalMatch(section);
    while (it.hasNext()) {
        headings << it.next().captured(1);
    }
    return headings;
}

// A set as one readable line, for the failure messages.
std::string one_line(const std::set<QString>& names)
{
    return QStringList(names.begin(), names.end()).join(' ').toStdString();
}

std::set<QString> options_in(const QString& text)
{
    std::set<QString> options;
    QRegularExpressionMatchIterator it =
        QRegularExpression(R"((?:^|[^A-Za-z0-9_-])(--?[a-z][a-z0-9-]*))").globalMatch(text);
    while (it.hasNext()) {
        options.insert(it.next().captured(1));
    }
    return options;
}

TEST(manual_pages, the_command_line_pages_document_the_options_and_exit_codes_zova3_has)
{
    struct page_case {
        const char* name;
        const char* commands;
        const char* global_options;
        const char* options;
        const char* exit_status;
    };
    const page_case pages[] = {
        {"zova3", "COMMANDS", "GLOBAL OPTIONS", "OPTIONS", "EXIT STATUS"},
        {"ja/zova3", "コマンド", "全体のオプション", "オプション", "終了ステータス"},
    };
    for (const page_case& p : pages) {
        SCOPED_TRACE(p.name);
        const QString page = manual(p.name);

        // Each command's entries name exactly the options of its row, besides
        // those of every command.
        const QStringList headings = entry_headings(section(page, QString::fromUtf8(p.commands)));
        for (const cli::command_row& row : cli::command_table()) {
            std::set<QString> documented;
            for (const QString& h : headings) {
                if (QRegularExpression(QString(R"(^\.B[IR]? "?%1\b)").arg(text_of(row.name))).match(h).hasMatch()) {
                    documented.merge(options_in(h));
                }
            }
            const std::set<QString> own = options_of(row);
            std::erase_if(documented,
                          [&](const QString& o) { return program_options().contains(o) && !own.contains(o); });
            EXPECT_EQ(one_line(documented), one_line(own)) << row.name;
        }

        // The options before the command and of every command: each with its
        // entry, and no entry for one zova3 does not have.
        std::set<QString> documented;
        for (const char* heading : {p.global_options, p.options}) {
            for (const QString& h : entry_headings(section(page, QString::fromUtf8(heading)))) {
                documented.merge(options_in(h));
            }
        }
        EXPECT_EQ(one_line(documented), one_line(program_options()));

        std::set<int> codes;
        for (const QString& h : entry_headings(section(page, QString::fromUtf8(p.exit_status)))) {
            const QRegularExpressionMatch m = QRegularExpression(R"(^\.B (\d+)$)").match(h);
            EXPECT_TRUE(m.hasMatch()) << h.toStdString();
            codes.insert(m.captured(1).toInt());
        }
        EXPECT_EQ(codes, exit_codes());
    }
}

QString zova3_help(const QString& language)
{
    QProcess zova3;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        env.remove(name);
    }
    env.insert("LANGUAGE", language);
    env.insert("LANG", language == "ja" ? "ja_JP.UTF-8" : "en_US.UTF-8");
    zova3.setProcessEnvironment(env);
    zova3.start(testing_support::zova3_program(), {"--help"});
    EXPECT_TRUE(zova3.waitForFinished(10000));
    EXPECT_EQ(zova3.exitCode(), 0);
    return QString::fromUtf8(zova3.readAllStandardOutput());
}

TEST(manual_pages, zova3_help_lists_the_usage_lines_options_and_exit_codes_zova3_has)
{
    // Every option a command's row takes shows in one of its usage lines.
    for (const cli::command_row& row : cli::command_table()) {
        QString usage;
        for (const cli::usage_line& u : row.usage) {
            usage += text_of(u.usage) + "\n";
        }
        EXPECT_EQ(one_line(options_in(usage)), one_line(options_of(row))) << row.name;
    }

    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        const QStringList paragraphs = zova3_help(language).split("\n\n");
        const auto commands =
            std::ranges::find_if(paragraphs, [](const QString& p) { return p.contains("\n  help "); });
        ASSERT_NE(commands, paragraphs.end());
        ASSERT_NE(commands + 1, paragraphs.end());

        // The commands' paragraph: a line for each usage line of the listed
        // commands, in the table's order, and no other.
        QStringList listed;
        QRegularExpressionMatchIterator it =
            QRegularExpression(R"((?m)^  (\S.*?)(?:  +\S.*)?$)").globalMatch(*commands);
        while (it.hasNext()) {
            listed << it.next().captured(1);
        }
        QStringList usages;
        for (const cli::command_row& row : cli::command_table()) {
            for (const cli::usage_line& u : row.usage) {
                if (row.listed) {
                    usages << text_of(u.usage);
                }
            }
        }
        EXPECT_EQ(listed, usages);

        // The options' paragraph follows it.
        std::set<QString> options;
        QRegularExpressionMatchIterator o =
            QRegularExpression(R"((?m)^  ((?:-[a-z], )?--[a-z][a-z-]*))").globalMatch(commands[1]);
        while (o.hasNext()) {
            for (const QString& name : o.next().captured(1).split(", ")) {
                options.insert(name);
            }
        }
        EXPECT_EQ(one_line(options), one_line(program_options()));

        const auto exits = std::ranges::find_if(paragraphs, [](const QString& p) { return p.contains("\n  0  "); });
        ASSERT_NE(exits, paragraphs.end());
        std::set<int> codes;
        QRegularExpressionMatchIterator c = QRegularExpression(R"((?m)^  (\d+)  )").globalMatch(*exits);
        while (c.hasNext()) {
            codes.insert(c.next().captured(1).toInt());
        }
        EXPECT_EQ(codes, exit_codes());
    }
}

}  // namespace
