// zova3 help and --help, and --version: the usage of every command, or of one,
// written from the command table.
#include <QCoreApplication>
#include <QTextStream>

#include "cli/arguments.h"
#include "cli/common.h"
#include "cli/global_options.h"
#include "zova_version.h"

namespace cli {

namespace {

// The usage column is this wide; a longer usage has its summary on the lines below.
constexpr qsizetype usage_width = 31;

// The summary is translated in the "zova3" context, the same context in which the usage arrays
// mark it.
QString summary_of(const usage_line& u)
{
    return QCoreApplication::translate("zova3", u.summary.data());
}

void write_usage(QTextStream& out)
{
    // 2 leading spaces plus the 31-wide usage column, so continuation lines line up with the
    // summary column.
    const QString indent(2 + usage_width, ' ');
    for (const command_row& row : command_table()) {
        if (!row.listed) {
            continue;
        }
        for (const usage_line& u : row.usage) {
            const QString usage = text_of(u.usage);
            out << "  " << usage;
            // A usage shorter than 31 characters is padded so its summary starts at column 33;
            // "freeze on|off", at 13 characters, gets 18 spaces. A longer usage ends its line, and
            // the summary starts on the next line after the indent. Line breaks inside a summary
            // are indented the same way.
            out << (usage.size() < usage_width ? QString(usage_width - usage.size(), ' ') : "\n" + indent);
            out << summary_of(u).replace("\n", "\n" + indent) << "\n";
        }
    }
}

QString help_text()
{
    QString text;
    QTextStream out(&text);
    out << QCoreApplication::translate("zova3",
                                       "Usage: zova3 [--record FILE] [--device PATH] COMMAND [OPTIONS]\n"
                                       "Drives a ZOVA-3 video scan converter from the command line, with the same\n"
                                       "frames, pacing and checks as vsadjust and vsupdate.\n"
                                       "\n"
                                       "Commands:\n");
    write_usage(out);
    out << QCoreApplication::translate("zova3",
                                       "\n"
                                       "Options:\n"
                                       "  -h, --help                     this text; zova3 COMMAND --help: that\n"
                                       "                                 command's usage alone\n"
                                       "  --version                      the program's version\n")
        << global_options_help(false);
    // Appendices are taken from every row, including unlisted ones.
    for (const command_row& row : command_table()) {
        if (row.help_appendix != nullptr) {
            out << row.help_appendix();
        }
    }
    out << QCoreApplication::translate("zova3",
                                       "\n"
                                       "Exit status:\n"
                                       "  0  success\n"
                                       "  1  the operation failed (verification, refused file, unit lost)\n"
                                       "  2  usage error\n"
                                       "  3  no unit (none found, or the one found does not answer)\n"
                                       "  4  the unit is in use by another program (vsadjust, vsupdate, zova3);\n"
                                       "     nothing was sent\n"
                                       "  130  update stopped by a second Ctrl-C after the image being written\n"
                                       "\n"
                                       "Ctrl-C during update: the first says that the update runs to its end; a\n"
                                       "second stops it after the image being written (zova3 update --help).\n");
    return text;
}

// The usage of one listed command alone; empty when there is no such command.
QString command_help_text(const QString& name)
{
    const command_row* row = find_command(name);
    // An unlisted row is treated as unknown, so parse_help refuses it with "unknown command".
    if (row == nullptr || !row->listed) {
        return {};
    }
    QString text;
    QTextStream out(&text);
    out << QCoreApplication::translate("zova3", "Usage:\n");
    for (const usage_line& u : row->usage) {
        out << "  zova3 " << text_of(u.usage) << "\n";
        out << "      " << summary_of(u).replace("\n", "\n      ") << "\n";
    }
    if (!row->details.empty()) {
        out << "\n" << QCoreApplication::translate("zova3", row->details.data());
    }
    out << QCoreApplication::translate("zova3", "\nOptions of every command:\n") << global_options_help(true);
    if (row->own_help_appendix != nullptr) {
        out << row->own_help_appendix();
    }
    return text;
}

// Zero or one word is accepted. A name with no help text gets the "unknown command" message
// instead of a usage error.
std::optional<QString> parse_help(const words& w, request& r)
{
    if (w.positional.size() > 1) {
        return usage_error(r);
    }
    if (!w.positional.isEmpty()) {
        if (command_help_text(w.positional[0]).isEmpty()) {
            return QCoreApplication::translate("zova3", "unknown command: %1").arg(w.positional[0]);
        }
        r.word = w.positional[0];
    }
    return std::nullopt;
}

int run_help(const request& r, const console& c)
{
    // An empty word means plain "help", which prints the full text.
    std::fputs(qPrintable(r.word.isEmpty() ? help_text() : command_help_text(r.word)), c.out);
    return exit_ok;
}

int run_version(const request&, const console& c)
{
    say(c, QString("zova3 %1").arg(ZOVA_VERSION));
    return exit_ok;
}

constexpr usage_line help_usage[] = {
    {"help [COMMAND]", QT_TRANSLATE_NOOP("zova3", "this text, or the usage of one command")}};

}  // namespace

command_row help_command()
{
    return {.name = "help", .usage = help_usage, .parse = parse_help, .run = run_help};
}

const command_row& version_row()
{
    // A static row with no parse and no usage, kept out of listings; only its run step is set.
    static const command_row row{.name = "--version", .listed = false, .run = run_version};
    return row;
}

// Joins names with commas after each but the last, starting every line with two spaces and
// breaking before a word that would push the line past 78 characters. For example, a line of 75
// characters followed by "abc," would reach 80, so that word starts a new line. The first word on
// a line is always placed, however long. An empty list gives a single line of two spaces.
QString wrapped(const QStringList& names)
{
    QString text;
    QString line = "  ";
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString word = names[i] + (i + 1 < names.size() ? "," : "");
        if (line.size() > 2 && line.size() + 1 + word.size() > 78) {
            text += line + "\n";
            line = "  ";
        }
        line += (line.size() > 2 ? " " : "") + word;
    }
    return text + line + "\n";
}

}  // namespace cli
