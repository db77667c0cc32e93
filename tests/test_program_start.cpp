/*
 * Checks the start-up helpers shared by vsadjust and vsupdate. command_line_answer decides whether
 * the arguments ask for help or version text and returns that text, or nothing. program_icon gives
 * each program a distinct multi-size icon. present_as sets the application's window icon and
 * desktop file name, which new widgets then show. answer builds a C-style argv with the program
 * name first and a trailing null pointer, as main would receive it.
 */
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/startup.h"
#include "support/build_paths.h"
#include "zova_version.h"

namespace {

// Words are taken by value so data() gives writable char pointers into strings that live through
// the call. The count passed excludes the trailing null.
std::optional<std::string> answer(const char* program, std::vector<std::string> words)
{
    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    for (auto& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    return desktop::command_line_answer(static_cast<int>(argv.size() - 1), argv.data(), program);
}

struct line_case {
    std::vector<std::string> words;
    enum { none, version, help } expect;
};

TEST(program_start, only_help_and_version_answer_and_the_first_one_wins)
{
    // "-h", single-dash or misspelled forms and Qt's own -platform get no answer. Stray words
    // before an option do not stop it, and of --help and --version the first given wins.
    const std::vector<line_case> cases{
        {{}, line_case::none},
        {{"-h"}, line_case::none},
        {{"-version", "--versions", "version", "-platform", "offscreen"}, line_case::none},
        {{"--version"}, line_case::version},
        {{"stray", "--version", "--help"}, line_case::version},
        {{"--help"}, line_case::help},
        {{"--help", "--version"}, line_case::help},
    };
    for (const char* program : {"vsadjust", "vsupdate"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(program) + " " + (c.words.empty() ? "" : c.words.front()));
            const auto a = answer(program, c.words);
            switch (c.expect) {
            case line_case::none:
                EXPECT_FALSE(a.has_value());
                break;
            case line_case::version:
                ASSERT_TRUE(a.has_value());
                // The version answer is the program name, a space, ZOVA_VERSION and a newline.
                EXPECT_EQ(*a, std::string(program) + " " + ZOVA_VERSION + "\n");
                break;
            case line_case::help:
                ASSERT_TRUE(a.has_value());
                // rfind with position 0 returns 0 only when the text starts with the usage line.
                EXPECT_EQ(a->rfind(std::string("Usage: ") + program + " [--help | --version]\n", 0), 0u);
                EXPECT_NE(a->find("--version  print the version and exit"), std::string::npos);
                break;
            }
        }
    }
}

TEST(program_start, help_says_what_each_program_is_for)
{
    EXPECT_NE(answer("vsadjust", {"--help"})->find("adjustment tool"), std::string::npos);
    EXPECT_NE(answer("vsupdate", {"--help"})->find("update package"), std::string::npos);
}

TEST(program_start, each_program_has_its_own_icon_in_every_drawn_size)
{
    const QIcon adjust = desktop::program_icon("vsadjust");
    const QIcon update = desktop::program_icon("vsupdate");
    for (const QIcon& icon : {adjust, update}) {
        const QList<QSize> sizes = icon.availableSizes();
        for (const int s : {16, 24, 32, 48, 64, 128, 256}) {
            EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
        }
    }
    EXPECT_NE(adjust.pixmap(48).toImage(), update.pixmap(48).toImage());
    // A program name with no icon gives a null icon.
    EXPECT_TRUE(desktop::program_icon("zova3-sim").isNull());
}

TEST(program_start, windows_carry_the_program_icon_and_its_menu_entry_name)
{
    // The running test application is taken to be a QApplication.
    auto& app = static_cast<QApplication&>(*QCoreApplication::instance());
    for (const char* program : {"vsadjust", "vsupdate"}) {
        SCOPED_TRACE(program);
        desktop::present_as(app, program);
        QWidget window;
        // A new widget with no icon of its own shows the application icon that present_as set.
        EXPECT_EQ(window.windowIcon().pixmap(32).toImage(), desktop::program_icon(program).pixmap(32).toImage());
        EXPECT_EQ(QGuiApplication::desktopFileName(), QString("jp.zova3.%1").arg(program));
        // A desktop entry named after desktopFileName must exist under packaging in the source
        // tree.
        EXPECT_TRUE(QFile::exists(
            testing_support::source_path("packaging/%1.desktop").arg(QGuiApplication::desktopFileName())));
    }
    // Clears the application icon so later tests do not inherit it.
    app.setWindowIcon(QIcon());
}

}  // namespace
