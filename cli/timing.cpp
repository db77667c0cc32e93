// zova3 timing: the timing window's opening, file buttons and scroll bars,
// without the window. Every command opens as the window does and leaves the
// unit's timing access at the end.
#include "timing/timing.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>

#include "cli/arguments.h"
#include "cli/common.h"
#include "cli/timing_profiles.h"
#include "timing/session.h"

namespace cli {

namespace {

// The table's names are Latin-1 C strings.
QString name_of(const timing::timing_parameter& p)
{
    return QString::fromLatin1(p.name);
}

// Ends the session: the leave frame, unless the unit went away meanwhile.
int leave(const console& c, int code)
{
    // The close result only chooses between lost() and the code passed in. leave(c, exit_failed)
    // thus still returns 1 when the leave frame went out.
    if (timing::close_timing_session() == timing::session_result::lost_unit) {
        return lost(c);
    }
    return code;
}

// Opens the session, stopping at a read that got no reply; the exit code when that failed.
std::optional<int> open_or_exit(const console& c)
{
    // answer_check::stop ends the read at the first unanswered request. A lost unit returns at
    // once, since there is nobody to send the leave frame to. no_answer still leaves, so the
    // unit's timing access is closed. Any other result means the session is open, and the caller
    // must end it with leave.
    switch (timing::open_timing_session(timing::answer_check::stop)) {
    case timing::session_result::lost_unit:
        return lost(c);
    case timing::session_result::no_answer:
        fail(c, QCoreApplication::translate("zova3", "the ZOVA-3 stopped answering while its timing area was read"));
        return leave(c, exit_failed);
    default:
        return std::nullopt;
    }
}

// Reads the unit's timing area and leaves the access at once, for the
// commands that only need its values.
int read_and_leave(const console& c)
{
    // After exit_ok the session is closed, and callers read the values from timing::timing_table.
    if (const auto failed = open_or_exit(c)) {
        return *failed;
    }
    return leave(c, exit_ok);
}

// The fourteen parameters of an image of the timing area (the table, or a
// file's bytes), as lines or as one JSON document.
void print_values(const request& r, const console& c, std::span<const std::uint8_t> image)
{
    if (r.json) {
        // Each parameter becomes one key of the object. QJsonObject keeps its keys sorted, so the
        // document's order is alphabetical, not the table's.
        QJsonObject values;
        for (const timing::timing_parameter& p : timing::timing_parameters) {
            values.insert(name_of(p), timing::timing_value_in(p, image));
        }
        report(c, values);
        return;
    }
    for (const timing::timing_parameter& p : timing::timing_parameters) {
        // The -12 field width left-justifies the name in twelve columns, with the value after it.
        say(c, QString("%1 %2").arg(name_of(p), -12).arg(timing::timing_value_in(p, image)));
    }
}

int show(const request& r, const console& c)
{
    // The session is closed before anything is printed, so no output step runs with the unit's
    // timing access open.
    if (const int code = read_and_leave(c); code != exit_ok) {
        return code;
    }
    print_values(r, c, timing::timing_table);
    return exit_ok;
}

// A timing file read and checked; on a refusal says why and gives nothing.
std::optional<timing::timing_file> checked_file(const console& c, const QString& path)
{
    // QFile::encodeName gives the name in the local 8-bit encoding the file layer opens.
    timing::timing_file file = timing::read_timing_file(QFile::encodeName(path).toStdString());
    if (file.problem != timing::timing_file_problem::none) {
        // The file's problem is translated in the "input files" context, after the path as given.
        fail(c, QString("%1: %2").arg(path, QCoreApplication::translate("input files", timing::describe(file))));
        return std::nullopt;
    }
    return file;
}

// Two images compared parameter by parameter: a line for each that differs,
// and exit_ok when none does, exit_failed when one does.
int compare(const console& c, std::span<const std::uint8_t> a, const QString& a_name, std::span<const std::uint8_t> b,
            const QString& b_name)
{
    // The columns are headed by what they come from, each as wide as its
    // heading, so that a long file name still stands above its values.
    const qsizetype a_width = std::max<qsizetype>(5, a_name.size());
    // Each column is at least 5 wide. For names "a" and "long-name.tim" the widths are 5 and 13,
    // and the right-aligned values sit under their names.
    const qsizetype b_width = std::max<qsizetype>(5, b_name.size());
    int differing = 0;
    for (const timing::timing_parameter& p : timing::timing_parameters) {
        const int in_a = timing::timing_value_in(p, a);
        const int in_b = timing::timing_value_in(p, b);
        if (in_a != in_b) {
            // The heading is printed only before the first differing parameter, so equal images
            // print only the summary line.
            if (differing == 0) {
                say(c, QString("%1 %2 %3")
                           .arg(QCoreApplication::translate("zova3", "parameter"), -12)
                           .arg(a_name, static_cast<int>(a_width))
                           .arg(b_name, static_cast<int>(b_width)));
            }
            ++differing;
            say(c, QString("%1 %2 %3")
                       .arg(name_of(p), -12)
                       .arg(in_a, static_cast<int>(a_width))
                       .arg(in_b, static_cast<int>(b_width)));
        }
    }
    // Exit 0 for equal and 1 for different lets scripts use diff as a test.
    if (differing == 0) {
        say(c, QCoreApplication::translate("zova3", "%1 and %2 hold the same fourteen parameters").arg(a_name, b_name));
        return exit_ok;
    }
    say(c, QCoreApplication::translate("zova3", "%1 and %2 differ in %3 of the fourteen parameters")
               .arg(a_name, b_name, QString::number(differing)));
    return exit_failed;
}

int diff(const request& r, const console& c)
{
    // The first file is checked before anything else, so a bad FILE fails without touching the
    // unit.
    const std::optional<timing::timing_file> a = checked_file(c, r.file);
    if (!a) {
        return exit_failed;
    }
    // With a second file the comparison is between two files and needs no unit at all.
    if (!r.other_file.isEmpty()) {
        const std::optional<timing::timing_file> b = checked_file(c, r.other_file);
        if (!b) {
            return exit_failed;
        }
        return compare(c, timing::timing_image(*a), r.file, timing::timing_image(*b), r.other_file);
    }
    // Only the comparison with the unit looks for one.
    if (const int status = unit_present(c); status != exit_ok) {
        return status;
    }
    if (const int code = read_and_leave(c); code != exit_ok) {
        return code;
    }
    // The unit's column is headed "the ZOVA-3", and its width is taken from that heading.
    return compare(c, timing::timing_image(*a), r.file, timing::timing_table,
                   QCoreApplication::translate("zova3", "the ZOVA-3"));
}

int save(const request& r, const console& c)
{
    if (const int code = read_and_leave(c); code != exit_ok) {
        return code;
    }
    // This is called only after the table was read and the session closed. The path is encoded as
    // in checked_file.
    if (!timing::write_timing_file(QFile::encodeName(r.file).toStdString())) {
        fail(c, QCoreApplication::translate("zova3", "%1: cannot be written").arg(r.file));
        return exit_failed;
    }
    say(c, QCoreApplication::translate("zova3", "timing area saved to %1").arg(r.file));
    return exit_ok;
}

int load(const timing::timing_file& file, const console& c)
{
    if (const auto failed = open_or_exit(c)) {
        return *failed;
    }
    // A lost unit returns without leave; any other load result goes on to leave with exit_ok.
    if (timing::load_timing_data(&file) == timing::session_result::lost_unit) {
        return lost(c);
    }
    return leave(c, exit_ok);
}

int set(const request& r, const console& c)
{
    if (const auto failed = open_or_exit(c)) {
        return *failed;
    }
    for (const timing_setting& s : r.settings) {
        // The lookup cannot miss: read_timing_setting stored only names the table knows, already
        // folded.
        const std::size_t index = *timing::timing_parameter_index(s.name.toStdString());
        // The value held before the change is kept for the "name: before -> after" line.
        const int before = timing::timing_value(timing::timing_parameters[index]);
        const timing::session_result result = timing::change_timing_value(index, static_cast<int>(s.value));
        if (result == timing::session_result::lost_unit) {
            return lost(c);
        }
        // Any result other than done or lost_unit is reported as unchanged, and the loop goes on
        // to the next setting.
        const bool sent = result == timing::session_result::done;
        say(c, sent ? QString("%1: %2 -> %3").arg(s.name).arg(before).arg(s.value)
                    : QCoreApplication::translate("zova3", "%1: %2, unchanged").arg(s.name).arg(s.value));
    }
    // The leave frame follows the last setting. A lost unit mid-way returns earlier and skips the
    // settings after it.
    return leave(c, exit_ok);
}

// NAME=VALUE of timing set into out (the name in the timing table's case);
// when the table does not know the name or the value is out of the
// parameter's range, one line that says so (and gives the range).
std::optional<QString> read_timing_setting(const QString& name, const QString& value, timing_setting& out)
{
    // The folded name is used both for the lookup and as the stored name, so H2POS and h2pos give
    // the same setting.
    const QString key = folded(name);
    const std::optional<std::size_t> index = timing::timing_parameter_index(key.toStdString());
    if (!index) {
        return QCoreApplication::translate("zova3", "not a timing parameter: %1").arg(name);
    }
    const int maximum = timing::timing_maximum(timing::timing_parameters[*index]);
    // The parameter's own maximum bounds the value. The folded name is given to read_bounded for
    // its message, which carries the range.
    const bounded_number v = read_bounded(key, value, static_cast<std::uint32_t>(maximum));
    if (!v.value) {
        return v.error;
    }
    out = {key, *v.value};
    return std::nullopt;
}

// The row's usage lines, in the order of its subcommands.
enum timing_line : std::size_t {
    // These values index the usage array below, so their order must follow its first five lines.
    timing_show_line,
    timing_save_line,
    timing_load_line,
    timing_set_line,
    timing_diff_line,
};

std::optional<QString> parse_settings(const QStringList& given, request& r)
{
    // "timing set" without settings answers with the set usage line.
    if (given.isEmpty()) {
        return usage_error(r, timing_set_line);
    }
    for (const QString& s : given) {
        const qsizetype eq = s.indexOf('=');
        // A position of -1 (no '=') or 0 ("=5", no name) is refused here. "h2pos=" passes and its
        // empty value is left to read_timing_setting.
        if (eq <= 0) {
            return QCoreApplication::translate("zova3", "not NAME=VALUE: %1").arg(s);
        }
        timing_setting setting;
        // The first bad setting ends parsing with its message. Settings stored before it are never
        // sent, because the request fails.
        if (const std::optional<QString> problem = read_timing_setting(s.left(eq), s.mid(eq + 1), setting)) {
            return problem;
        }
        r.settings.push_back(setting);
    }
    return std::nullopt;
}

std::optional<QString> parse_timing(const words& w, request& r)
{
    if (w.positional.isEmpty()) {
        return QCoreApplication::translate("zova3", "usage: zova3 timing show|save|load|set|diff|profile ...");
    }
    // The first positional word is the subcommand; the rest are its arguments.
    r.word = w.positional[0];
    const QStringList rest = w.positional.mid(1);
    // profile is handled before the --note check, because --note belongs to profile save.
    if (r.word == "profile") {
        return parse_timing_profile(w, r);
    }
    if (w.note_given) {
        return QCoreApplication::translate("zova3", "option --note belongs to timing profile save, not timing %1")
            .arg(r.word);
    }
    // show with no word after it reads the unit; with words, one_file takes the file.
    if (r.word == "show") {
        // Of the unit, or of a timing file without one.
        return rest.isEmpty() ? std::nullopt : one_file(rest, r, timing_show_line);
    }
    // --json is accepted only by show and profile, so it is refused only after both were handled.
    if (r.json) {
        return QCoreApplication::translate("zova3", "option --json belongs to timing show, not timing %1").arg(r.word);
    }
    if (r.word == "save" || r.word == "load") {
        return one_file(rest, r, r.word == "save" ? timing_save_line : timing_load_line);
    }
    if (r.word == "set") {
        return parse_settings(rest, r);
    }
    if (r.word == "diff") {
        // One or two files are taken, and an empty argument such as "" is refused.
        if (rest.isEmpty() || rest.size() > 2 || rest.contains(QString())) {
            return usage_error(r, timing_diff_line);
        }
        r.file = rest[0];
        // With one file, value(1) gives an empty string, which diff reads as "compare with the
        // unit".
        r.other_file = rest.value(1);
        return std::nullopt;
    }
    return QCoreApplication::translate("zova3", "unknown timing command: %1").arg(r.word);
}

int run_timing(const request& r, const console& c)
{
    // profile and diff decide themselves whether a unit is needed, and show of a file never
    // touches one.
    if (r.word == "profile") {
        return run_timing_profile(r, c);
    }
    if (r.word == "diff") {
        return diff(r, c);
    }
    if (r.word == "show" && !r.file.isEmpty()) {
        const std::optional<timing::timing_file> file = checked_file(c, r.file);
        if (!file) {
            return exit_failed;
        }
        print_values(r, c, timing::timing_image(*file));
        return exit_ok;
    }
    // A file that cannot be loaded is refused before the unit is touched.
    timing::timing_file file;
    // The load file is read and checked before the unit is looked for, so a bad file costs no
    // exchange.
    if (r.word == "load") {
        const std::optional<timing::timing_file> checked = checked_file(c, r.file);
        if (!checked) {
            return exit_failed;
        }
        file = *checked;
    }
    // The save target is checked for writing before the unit is asked anything.
    if (r.word == "save" && !writable(c, r.file)) {
        return exit_failed;
    }
    if (const int status = unit_present(c); status != exit_ok) {
        return status;
    }
    if (r.word == "show") {
        return show(r, c);
    }
    if (r.word == "save") {
        return save(r, c);
    }
    if (r.word == "load") {
        const int code = load(file, c);
        if (code == exit_ok) {
            // The success line is printed only on exit_ok. A lost unit or a failed open keeps its
            // own message.
            say(c, QCoreApplication::translate("zova3", "timing area loaded from %1").arg(r.file));
        }
        return code;
    }
    // Only set is left here, since parse_timing refused every other word.
    return set(r, c);
}

// This is the appendix of zova3 timing --help. help_appendix below is the shorter form shown under
// zova3 --help.
QString own_help()
{
    return QCoreApplication::translate("zova3",
                                       "\nTiming parameters (any case; decimal or 0x hexadecimal, each up to its\n"
                                       "maximum):\n") +
           wrapped(timing_parameter_names());
}

QString help_appendix()
{
    return QCoreApplication::translate(
               "zova3",
               "\n"
               "Timing parameters (timing set NAME=VALUE, any case, decimal or 0x hexadecimal):\n") +
           wrapped(timing_parameter_names());
}

constexpr std::string_view flags[] = {"--json"};
constexpr usage_line usage[] = {
    {"timing show [FILE] [--json]", QT_TRANSLATE_NOOP("zova3",
                                                      "the fourteen timing parameters of the unit, or of\n"
                                                      "a timing file without a unit")},
    {"timing save FILE", QT_TRANSLATE_NOOP("zova3", "the unit's timing area into a 257-byte file")},
    {"timing load FILE", QT_TRANSLATE_NOOP("zova3", "a timing file into the unit")},
    {"timing set NAME=VALUE...", QT_TRANSLATE_NOOP("zova3", "change timing parameters (h2pos, clamp_width, ...)")},
    {"timing diff FILE [FILE2]", QT_TRANSLATE_NOOP("zova3",
                                                   "compare a timing file with another, or with the\n"
                                                   "unit, parameter by parameter: exit 0 when they are\n"
                                                   "equal, 1 when they differ")},
    {"timing profile list [--json]", QT_TRANSLATE_NOOP("zova3",
                                                       "the saved timing profiles, with the input size\n"
                                                       "each was tuned for")},
    {"timing profile save NAME [--note TEXT]", QT_TRANSLATE_NOOP("zova3", "the unit's timing area as a named profile")},
    {"timing profile apply NAME", QT_TRANSLATE_NOOP("zova3", "a profile into the unit, as timing load does")},
    {"timing profile show NAME [--json]", QT_TRANSLATE_NOOP("zova3", "the fourteen timing parameters of a profile")},
    {"timing profile diff NAME [NAME|unit]",
     QT_TRANSLATE_NOOP("zova3", "compare a profile with another, or with the unit")},
    {"timing profile rename OLD NEW", QT_TRANSLATE_NOOP("zova3", "give a profile another name")},
    {"timing profile remove NAME", QT_TRANSLATE_NOOP("zova3", "delete a profile")},
    {"timing profile import FILE [NAME]", QT_TRANSLATE_NOOP("zova3", "a timing file as a profile")},
    {"timing profile export NAME FILE", QT_TRANSLATE_NOOP("zova3", "a profile as a 257-byte timing file")},
    {"timing profile match", QT_TRANSLATE_NOOP("zova3",
                                               "the profiles tuned for the input picture the unit\n"
                                               "reports now")},
};
// The count must equal the profile subcommands' first line plus one line per profile word. A
// profile subcommand added without its usage line fails to compile.
static_assert(std::size(usage) == timing_profile_first_line + std::size(timing_profile_words),
              "one usage line for each timing profile subcommand");

}  // namespace

// These functions outside the anonymous namespace forward to the helpers above, so other cli files
// can reuse reading, loading, printing and comparing.
int read_unit_timing(const console& c)
{
    return read_and_leave(c);
}

int load_timing_into_unit(const timing::timing_file& file, const console& c)
{
    return load(file, c);
}

void print_timing_values(const request& r, const console& c, std::span<const std::uint8_t> image)
{
    print_values(r, c, image);
}

int compare_timing(const console& c, std::span<const std::uint8_t> a, const QString& a_name,
                   std::span<const std::uint8_t> b, const QString& b_name)
{
    return compare(c, a, a_name, b, b_name);
}

// The names come in the table's order and feed both help appendices.
QStringList timing_parameter_names()
{
    QStringList names;
    for (const timing::timing_parameter& p : timing::timing_parameters) {
        names << name_of(p);
    }
    return names;
}

command_row timing_command()
{
    // .note = true lets --note through to parse_timing, which accepts it only under timing
    // profile.
    return {.name = "timing",
            .flags = flags,
            .note = true,
            .usage = usage,
            .own_help_appendix = own_help,
            .help_appendix = help_appendix,
            .parse = parse_timing,
            .run = run_timing};
}

}  // namespace cli
