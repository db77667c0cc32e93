/*
 * Carries out the timing profile subcommands. parse_timing_profile checks the words after the
 * command and stores them in the request's profile list, note and note_given, and
 * run_timing_profile later dispatches on the first of those words. Every step reaches the profiles
 * in the default profile folder through the timing library, and every refusal goes through
 * refused, which turns a profile_result into one message and an exit status. Steps that touch the
 * unit first check that it is present; save and diff then read its timing area into
 * timing::timing_table, and apply loads a profile's bytes into the unit. export_to also replaces
 * timing::timing_table in memory before writing it to a file.
 */
#include "cli/timing_profiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <iterator>
#include <string>

#include "capture/capture.h"
#include "cli/arguments.h"
#include "cli/common.h"
#include "timing/profiles.h"

namespace cli {

namespace {

std::string folder()
{
    return timing::default_profile_folder();
}

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// The input's size as a picture: the unit's counts plus its margins.
QString picture_size(timing::picture_counts input)
{
    // Adds 7 to the horizontal count and 10 to the vertical one: counts of 100 and 200 give
    // "107x210".
    return QString("%1x%2").arg(input.h + 7).arg(input.v + 10);
}

// Says which profiles could not be read, by name; true when one could not.
bool tell_damaged(const console& c, const timing::profile_listing& listing)
{
    // Each damaged profile gets its own failure line, even when the listing also holds good
    // profiles; the caller decides whether the return value changes the exit status.
    for (const timing::damaged_profile& d : listing.damaged) {
        fail(c, QCoreApplication::translate("zova3", "profile %1 is damaged and was left out (%2)")
                    .arg(text(d.name), text(d.file)));
    }
    return !listing.damaged.empty();
}

QString names_of(const timing::profile_listing& listing)
{
    QStringList names;
    // Names keep the listing's order and are joined with a comma and a blank, so profiles a and b
    // give "a, b".
    for (const timing::profile& p : listing.profiles) {
        names << text(p.name);
    }
    return names.join(", ");
}

// Why a profile could not be had: its name and what there is instead.
void no_such(const console& c, const QString& name, const timing::profile_listing& listing)
{
    // With no profiles at all, the message says so instead of ending in an empty list.
    if (listing.profiles.empty()) {
        fail(c, QCoreApplication::translate("zova3", "no profile named %1; there are no profiles").arg(name));
        return;
    }
    fail(c, QCoreApplication::translate("zova3", "no profile named %1; profiles: %2").arg(name, names_of(listing)));
}

// A refused step's line; exit_failed.
int refused(const console& c, timing::profile_result result, const QString& name)
{
    // done yields exit_ok, so a caller can pass any result through; every other case writes one
    // failure line and falls through to exit_failed.
    switch (result) {
    case timing::profile_result::done:
        return exit_ok;
    case timing::profile_result::no_such_profile:
        // The folder is listed again here only so that the message can name the profiles that do
        // exist.
        no_such(c, name, timing::list_profiles(folder()));
        break;
    case timing::profile_result::exists:
        fail(c, QCoreApplication::translate("zova3", "a profile named %1 exists already").arg(name));
        break;
    case timing::profile_result::damaged:
        fail(c,
             QCoreApplication::translate("zova3", "profile %1 is damaged: its timing data cannot be loaded").arg(name));
        break;
    case timing::profile_result::bad_name:
        fail(c, QCoreApplication::translate("zova3",
                                            "not a profile name: %1 (a name is some text without control characters)")
                    .arg(name));
        break;
    case timing::profile_result::cannot_write:
        // The message names the profile folder, not the profile.
        fail(c, QCoreApplication::translate("zova3", "%1: cannot be written").arg(text(folder())));
        break;
    }
    return exit_failed;
}

// A profile's data, checked, or the failure's exit status.
std::optional<timing::profile_data> data_of(const console& c, const QString& name, int& status)
{
    // Reads the named profile from the default folder; any result other than done means its bytes
    // are not used.
    const timing::profile_data data = timing::read_profile_data(folder(), name.toStdString());
    // status is written only on failure, so callers set it to exit_ok beforehand and return it
    // when the optional is empty.
    if (data.result != timing::profile_result::done) {
        status = refused(c, data.result, name);
        return std::nullopt;
    }
    return data;
}

QJsonObject json_of(const timing::profile& p)
{
    QJsonObject o{{"name", text(p.name)}, {"note", text(p.note)}};
    // A profile without a recorded input gets an explicit null rather than no key, so every object
    // carries the same three keys.
    if (p.input) {
        o.insert("input", QJsonObject{{"h", p.input->h}, {"v", p.input->v}});
    } else {
        o.insert("input", QJsonValue::Null);
    }
    return o;
}

// The name, the input's size and the note, between tabs: a name may hold
// blanks, and the shells' completion cuts the names out at the first tab.
QString line_of(const timing::profile& p)
{
    // Without an input the middle column is a dash: a profile named night with no input prints
    // night, a tab, a dash, a tab and its note.
    return QString("%1\t%2\t%3").arg(text(p.name), p.input ? picture_size(*p.input) : "-", text(p.note));
}

int list(const request& r, const console& c)
{
    // The listing is read once and serves both the output and the damaged report.
    const timing::profile_listing listing = timing::list_profiles(folder());
    // With --json the damaged profiles appear in the document as well as in the failure lines
    // tell_damaged writes after it.
    if (r.json) {
        QJsonArray profiles;
        for (const timing::profile& p : listing.profiles) {
            profiles.append(json_of(p));
        }
        QJsonArray damaged;
        for (const timing::damaged_profile& d : listing.damaged) {
            damaged.append(QJsonObject{{"name", text(d.name)}, {"file", text(d.file)}});
        }
        report(c, QJsonObject{{"profiles", profiles}, {"damaged", damaged}});
    } else {
        for (const timing::profile& p : listing.profiles) {
            say(c, line_of(p));
        }
    }
    // Any damaged profile makes list fail, even when every good profile was printed.
    return tell_damaged(c, listing) ? exit_failed : exit_ok;
}

// The counts of the input picture the unit reports, asked while this run holds it.
std::optional<timing::picture_counts> reported_input()
{
    // No signal yields no counts, so a profile saved then is stored without an input and shows a
    // dash in list.
    const capture::picture_info info = capture::read_picture_info();
    if (!info.signal) {
        return std::nullopt;
    }
    return timing::picture_counts{info.h, info.v};
}

int save(const request& r, const console& c)
{
    // parse_timing_profile allows exactly one word after save, so index 1 exists.
    const QString& name = r.profile[1];
    // The name is checked before the unit is contacted, so a bad name fails without any unit
    // traffic.
    if (!timing::valid_profile_name(name.toStdString())) {
        return refused(c, timing::profile_result::bad_name, name);
    }
    if (const int status = unit_present(c); status != exit_ok) {
        return status;
    }
    // The unit's timing area must be read successfully before the profile is built, since the
    // saved content comes from timing_file_content after this read.
    if (const int code = read_unit_timing(c); code != exit_ok) {
        return code;
    }
    // The input is asked only now, while this run still holds the unit after the read.
    timing::profile p{.name = name.toStdString(), .note = r.note.toStdString(), .input = reported_input()};
    // Saved again without a note, a profile keeps the one it had.
    if (!r.note_given) {
        // Only an existing profile of the same name supplies a note; a first save without --note
        // leaves p.note as r.note holds it.
        if (const auto old = timing::find_profile(timing::list_profiles(folder()), p.name)) {
            p.note = old->note;
        }
    }
    // Whatever result save_profile gives other than done gets its own message through refused.
    if (const timing::profile_result result = timing::save_profile(folder(), p, timing::timing_file_content());
        result != timing::profile_result::done) {
        return refused(c, result, name);
    }
    say(c, p.input ? QCoreApplication::translate("zova3", "timing area saved as profile %1, tuned for input %2")
                         .arg(name, picture_size(*p.input))
                   : QCoreApplication::translate("zova3", "timing area saved as profile %1").arg(name));
    return exit_ok;
}

int apply(const request& r, const console& c)
{
    const QString& name = r.profile[1];
    int status = exit_ok;
    // A profile that cannot be loaded is refused before the unit is touched.
    const std::optional<timing::profile_data> data = data_of(c, name, status);
    if (!data) {
        return status;
    }
    // status is reused here; it still holds exit_ok because data_of succeeded.
    if (status = unit_present(c); status != exit_ok) {
        return status;
    }
    // The profile's bytes are wrapped as a timing file and loaded by the same step as timing load;
    // its exit code is returned unchanged, and the success line is printed only on exit_ok.
    const int code = load_timing_into_unit(timing::profile_timing_file(*data), c);
    if (code == exit_ok) {
        say(c, QCoreApplication::translate("zova3", "timing area loaded from profile %1").arg(name));
    }
    return code;
}

int show(const request& r, const console& c)
{
    const QString& name = r.profile[1];
    int status = exit_ok;
    const std::optional<timing::profile_data> data = data_of(c, name, status);
    if (!data) {
        return status;
    }
    // show never touches the unit: the values printed are the stored profile's bytes, formatted by
    // the same printer as timing show.
    print_timing_values(r, c, data->bytes);
    return exit_ok;
}

int diff(const request& r, const console& c)
{
    const QString& name = r.profile[1];
    int status = exit_ok;
    const std::optional<timing::profile_data> a = data_of(c, name, status);
    if (!a) {
        return status;
    }
    // The second operand defaults to the word unit, and an explicit unit means the unit too, so a
    // profile named unit can only be compared as the first operand.
    const QString other = r.profile.value(2, "unit");
    if (other != "unit") {
        const std::optional<timing::profile_data> b = data_of(c, other, status);
        if (!b) {
            return status;
        }
        // Two profiles are compared without contacting the unit at all.
        return compare_timing(c, a->bytes, name, b->bytes, other);
    }
    if (status = unit_present(c); status != exit_ok) {
        return status;
    }
    if (const int code = read_unit_timing(c); code != exit_ok) {
        return code;
    }
    // After read_unit_timing, timing::timing_table holds the unit's timing area, which becomes the
    // comparison's second side.
    return compare_timing(c, a->bytes, name, timing::timing_table, QCoreApplication::translate("zova3", "the ZOVA-3"));
}

int rename(const request& r, const console& c)
{
    // parse_timing_profile allows exactly two words after rename: the old name, then the new one.
    const timing::profile_result result =
        timing::rename_profile(folder(), r.profile[1].toStdString(), r.profile[2].toStdString());
    if (result != timing::profile_result::done) {
        // A missing profile is reported under the old name; every other refusal is reported under
        // the new one.
        return refused(c, result, result == timing::profile_result::no_such_profile ? r.profile[1] : r.profile[2]);
    }
    say(c, QCoreApplication::translate("zova3", "profile %1 is now %2").arg(r.profile[1], r.profile[2]));
    return exit_ok;
}

int remove(const request& r, const console& c)
{
    // remove takes exactly one word, and its result goes through refused, so a missing name lists
    // the profiles that remain.
    if (const timing::profile_result result = timing::remove_profile(folder(), r.profile[1].toStdString());
        result != timing::profile_result::done) {
        return refused(c, result, r.profile[1]);
    }
    say(c, QCoreApplication::translate("zova3", "profile %1 removed").arg(r.profile[1]));
    return exit_ok;
}

int import(const request& r, const console& c)
{
    const QString& path = r.profile[1];
    // Without a second word the profile is named after the file without its last suffix:
    // /tmp/dark.tbl gives dark.
    const QString name = r.profile.size() > 2 ? r.profile[2] : QFileInfo(path).completeBaseName();
    // The file is checked first, so an unreadable or malformed file fails before the name is
    // validated.
    const timing::timing_file file = timing::read_timing_file(QFile::encodeName(path).toStdString());
    if (file.problem != timing::timing_file_problem::none) {
        fail(c, QString("%1: %2").arg(path, QCoreApplication::translate("input files", timing::describe(file))));
        return exit_failed;
    }
    if (!timing::valid_profile_name(name.toStdString())) {
        return refused(c, timing::profile_result::bad_name, name);
    }
    // The name is refused when the listing already holds a profile with it, before anything is
    // written.
    if (timing::find_profile(timing::list_profiles(folder()), name.toStdString())) {
        return refused(c, timing::profile_result::exists, name);
    }
    // The whole file as it was written, its 257th byte included when it has one.
    QFile whole(path);
    QByteArray bytes;
    // The raw file is read up to timing_table_size bytes; a failed open leaves bytes empty.
    if (whole.open(QIODevice::ReadOnly)) {
        bytes = whole.read(timing::timing_table_size);
    }
    // When the raw read is shorter than the loaded part, for example empty after a failed open,
    // the bytes read_timing_file produced are saved instead.
    if (bytes.size() < static_cast<qsizetype>(timing::timing_file_loaded_bytes)) {
        bytes = QByteArray(reinterpret_cast<const char*>(file.bytes.data()), static_cast<qsizetype>(file.bytes.size()));
    }
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                             static_cast<std::size_t>(bytes.size()));
    // Saved with only a name, so the profile's other fields keep their defaults and no input is
    // recorded.
    if (const timing::profile_result result = timing::save_profile(folder(), {.name = name.toStdString()}, data);
        result != timing::profile_result::done) {
        return refused(c, result, name);
    }
    say(c, QCoreApplication::translate("zova3", "%1 imported as profile %2").arg(path, name));
    return exit_ok;
}

int export_to(const request& r, const console& c)
{
    const QString& name = r.profile[1];
    const QString& path = r.profile[2];
    int status = exit_ok;
    const std::optional<timing::profile_data> data = data_of(c, name, status);
    if (!data) {
        return status;
    }
    // The destination is checked before the shared table is changed, so an unwritable path leaves
    // timing::timing_table as it was.
    if (!writable(c, path)) {
        return exit_failed;
    }
    // Written as timing save writes the table, so that the file is the profile's bytes.
    timing::timing_table = data->bytes;
    if (!timing::write_timing_file(QFile::encodeName(path).toStdString())) {
        fail(c, QCoreApplication::translate("zova3", "%1: cannot be written").arg(path));
        return exit_failed;
    }
    say(c, QCoreApplication::translate("zova3", "profile %1 exported to %2").arg(name, path));
    return exit_ok;
}

int match(const request& r, const console& c)
{
    // match needs the unit, since the input counts come from it and not from any profile.
    if (const int status = unit_present(c); status != exit_ok) {
        return status;
    }
    const std::optional<timing::picture_counts> input = reported_input();
    if (!input) {
        fail(c, QCoreApplication::translate("zova3", "the ZOVA-3 reports no input signal"));
        return exit_failed;
    }
    const timing::profile_listing listing = timing::list_profiles(folder());
    const std::vector<timing::profile> found = timing::matching_profiles(listing, *input);
    // Damaged profiles are reported here but, unlike in list, do not change the exit status.
    tell_damaged(c, listing);
    // With --json the document is printed first and the text lines still follow it; no match still
    // reports an empty profiles array.
    if (r.json) {
        QJsonArray profiles;
        for (const timing::profile& p : found) {
            profiles.append(json_of(p));
        }
        report(c, QJsonObject{{"input", QJsonObject{{"h", input->h}, {"v", input->v}}}, {"profiles", profiles}});
    }
    // Finding no profile returns exit_failed after the message, with or without --json.
    if (found.empty()) {
        say(c, QCoreApplication::translate("zova3", "no profile was tuned for input %1").arg(picture_size(*input)));
        return exit_failed;
    }
    say(c, QCoreApplication::translate("zova3", "tuned for input %1:").arg(picture_size(*input)));
    for (const timing::profile& p : found) {
        say(c, line_of(p));
    }
    return exit_ok;
}

// How many words each subcommand takes after its own: at least, at most.
struct word_count {
    // Fewest words accepted after the subcommand's own word.
    qsizetype least;
    // Most words accepted; equal to least when the count is fixed.
    qsizetype most;
};
// One entry per word in timing_profile_words, in the same order: list and match take none, save,
// apply, show and remove take one, rename and export two, diff and import one or two.
constexpr word_count counts[] = {{0, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 2}, {2, 2}, {1, 1}, {1, 2}, {2, 2}, {0, 0}};
// Keeps the table and the word list the same length, so a new subcommand needs an entry in both.
static_assert(std::size(counts) == std::size(timing_profile_words));

}  // namespace

std::optional<QString> parse_timing_profile(const words& w, request& r)
{
    // The first positional word is dropped; rest[0] is the subcommand and the words after it are
    // its arguments.
    const QStringList rest = w.positional.mid(1);
    // The lambda also tests for an empty rest, so rest[0] is never read when no subcommand was
    // given.
    const auto* found = std::ranges::find_if(
        timing_profile_words, [&](const char* s) { return !rest.isEmpty() && rest[0] == QLatin1String(s); });
    if (rest.isEmpty() || found == std::end(timing_profile_words)) {
        return QCoreApplication::translate(
            "zova3", "usage: zova3 timing profile list|save|apply|show|diff|rename|remove|import|export|match ...");
    }
    // The position in timing_profile_words indexes both counts and the usage lines.
    const auto index = static_cast<std::size_t>(found - std::begin(timing_profile_words));
    const qsizetype given = rest.size() - 1;
    // An empty word fails like a wrong count. rename with one word gives given 1, below least 2,
    // and the usage line at timing_profile_first_line plus index 5, that is 10.
    if (given < counts[index].least || given > counts[index].most || rest.mid(1).contains(QString())) {
        return usage_error(r, timing_profile_first_line + index);
    }
    const QString sub = rest[0];
    // --json is accepted only by the subcommands that print a document: list, show and match.
    if (r.json && sub != "list" && sub != "show" && sub != "match") {
        return QCoreApplication::translate("zova3",
                                           "option --json belongs to timing profile list, show and match, "
                                           "not timing profile %1")
            .arg(sub);
    }
    if (w.note_given && sub != "save") {
        return QCoreApplication::translate("zova3",
                                           "option --note belongs to timing profile save, not timing "
                                           "profile %1")
            .arg(sub);
    }
    // The whole rest, subcommand included, is stored, so in every step r.profile[0] is the
    // subcommand and r.profile[1] its first argument.
    r.profile = rest;
    r.note = w.note;
    r.note_given = w.note_given;
    return std::nullopt;
}

int run_timing_profile(const request& r, const console& c)
{
    // parse_timing_profile has already rejected unknown words, so anything not matched by the nine
    // names below is match.
    const QString& sub = r.profile[0];
    if (sub == "list") {
        return list(r, c);
    }
    if (sub == "save") {
        return save(r, c);
    }
    if (sub == "apply") {
        return apply(r, c);
    }
    if (sub == "show") {
        return show(r, c);
    }
    if (sub == "diff") {
        return diff(r, c);
    }
    if (sub == "rename") {
        return rename(r, c);
    }
    if (sub == "remove") {
        return remove(r, c);
    }
    if (sub == "import") {
        return import(r, c);
    }
    if (sub == "export") {
        return export_to(r, c);
    }
    return match(r, c);
}

}  // namespace cli
