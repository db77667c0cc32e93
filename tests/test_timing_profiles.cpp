// Named timing profiles: the folder as the core keeps it (file names, whole
// writes, damaged files), and zova3 timing profile end to end against
// zova3-sim: what it saves, what apply sends, what match finds.
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "support/build_paths.h"
#include "support/zova3_bench.h"
#include "timing/profiles.h"
#include "timing/timing.h"

namespace {

using testing_support::bytes_of;
using testing_support::read_all;
using testing_support::shown;
using testing_support::write_all;
using testing_support::zova3_bench;
using testing_support::zova3_outcome;

// A timing data file's 257 bytes with every parameter in range, varied by seed.
std::array<std::uint8_t, timing::timing_table_size> sample(int seed)
{
    // Byte i is (7i + 13 seed) mod 256: for seed 3, byte 0 is 39 and byte 1 is 46. Two seeds less
    // than 256 apart differ at every byte before masking.
    std::array<std::uint8_t, timing::timing_table_size> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(seed) * 13) & 0xFF);
    }
    // The high byte of each 12-bit parameter holds 0 to 15.
    for (const timing::timing_parameter& p : timing::timing_parameters) {
        if (p.bits == 12) {
            // Keeping only the low four bits of each high byte holds every 12-bit value at or
            // under 4095, so each sample passes the range check.
            bytes[static_cast<std::size_t>(p.low_entry) + 2] &= 0x0F;
        }
    }
    return bytes;
}

QByteArray as_bytes(std::span<const std::uint8_t> data)
{
    // Copies the bytes into a QByteArray so profile data compare directly with file contents.
    return {reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())};
}

std::vector<std::string> names_of(const timing::profile_listing& listing)
{
    std::vector<std::string> names;
    for (const timing::profile& p : listing.profiles) {
        names.push_back(p.name);
    }
    return names;
}

TEST(timing_profiles, hold_exactly_the_bytes_a_timing_save_writes)
{
    QTemporaryDir dir;
    const std::string folder = dir.filePath("profiles").toStdString();
    timing::timing_table = sample(3);
    timing::timing_table[256] = 0xA5;  // the byte a load leaves alone is kept too
    const QString saved = dir.filePath("zova3_syc1.bin");
    ASSERT_TRUE(timing::write_timing_file(saved.toStdString()));
    const QByteArray file = read_all(saved);
    ASSERT_EQ(file.size(), 257);

    // The profile is saved from timing_file_content, the table the file above was written from, so
    // both must hold the same 257 bytes, 0xA5 included.
    ASSERT_EQ(timing::save_profile(folder, {.name = "one"}, timing::timing_file_content()),
              timing::profile_result::done);
    const timing::profile_data data = timing::read_profile_data(folder, "one");
    ASSERT_EQ(data.result, timing::profile_result::done);
    EXPECT_EQ(as_bytes(data.bytes), file);
    // Its data file is a timing data file that a load takes as it is.
    const QString data_file = QDir(QString::fromStdString(folder))
                                  .filePath(QString::fromStdString(timing::profile_file_stem("one")) + ".bin");
    EXPECT_EQ(read_all(data_file), file);
    const timing::timing_file loaded = timing::read_timing_file(data_file.toStdString());
    ASSERT_EQ(loaded.problem, timing::timing_file_problem::none);
    EXPECT_EQ(as_bytes(timing::profile_timing_file(data).bytes), as_bytes(loaded.bytes));
}

TEST(timing_profiles, hostile_names_are_stored_under_safe_file_names_and_listed_as_typed)
{
    QTemporaryDir dir;
    const std::string folder = dir.filePath("profiles").toStdString();
    // Names that climb out of the folder, hold separators, match device names, run long, need
    // multibyte UTF-8, differ only in case, end in dots and blanks, or hold a percent sign; each
    // must come back exactly as typed.
    const std::vector<std::string> names{
        "../x",
        "con",
        "NUL",
        "a/b",
        "a\\b",
        std::string(300, 'x'),
        std::string(300, 'x') + "y",
        "😀 emoji",
        "日本語の名前",
        "Ab",
        "ab",
        ".",
        "..",
        " trailing. ",
        "100%",
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Each name is also its note, so the lookup below can check that every profile's .json and
        // .bin stay paired.
        ASSERT_EQ(timing::save_profile(folder, {.name = names[i], .note = names[i]}, sample(static_cast<int>(i))),
                  timing::profile_result::done)
            << names[i];
    }
    const timing::profile_listing listing = timing::list_profiles(folder);
    EXPECT_TRUE(listing.damaged.empty());
    // The listing must come back in byte order of the names, the order std::ranges::sort gives
    // strings.
    std::vector<std::string> sorted = names;
    std::ranges::sort(sorted);
    EXPECT_EQ(names_of(listing), sorted);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<timing::profile> p = timing::find_profile(listing, names[i]);
        ASSERT_TRUE(p) << names[i];
        EXPECT_EQ(p->note, names[i]);
        EXPECT_EQ(as_bytes(timing::read_profile_data(folder, names[i]).bytes), as_bytes(sample(static_cast<int>(i))))
            << names[i];
    }
    // Nothing landed beside the folder, and every file in it has a short name
    // of characters that every file system takes, none a device name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"profiles"});
    const QStringList files =
        QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Two files per profile, a .bin and a .json; Ab and ab, and the two long names differing only
    // in a trailing y, still get files of their own.
    EXPECT_EQ(files.size(), static_cast<qsizetype>(names.size() * 2));
    // Every file name starts p-, uses only lowercase letters, digits, _, %, ~, - and uppercase A
    // to F, ends .bin or .json, and stays within 140 bytes even for a 300-character name.
    static const QRegularExpression safe("^p-[a-z0-9_%~A-F-]+\\.(bin|json)$");
    for (const QString& f : files) {
        EXPECT_TRUE(safe.match(f).hasMatch()) << f.toStdString();
        EXPECT_LE(f.toUtf8().size(), 140) << f.toStdString();
    }
    // Names that are no names are refused, and leave nothing.
    for (const std::string& bad : {std::string(), std::string("a\nb"), std::string("\xFF")}) {
        EXPECT_EQ(timing::save_profile(folder, {.name = bad}, sample(0)), timing::profile_result::bad_name);
    }
    // The file count after the refusals is the count before them.
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden).size(), files.size());
}

TEST(timing_profiles, two_writers_at_once_lose_nothing)
{
    QTemporaryDir dir;
    const std::string folder = dir.filePath("profiles").toStdString();
    constexpr int each = 40;
    // Each writer saves 40 names of its own and rewrites shared each time, with its number as note
    // and its own sample as data.
    const auto writer = [&](int who) {
        for (int i = 0; i < each; ++i) {
            const std::string own = "writer " + std::to_string(who) + " #" + std::to_string(i);
            EXPECT_EQ(timing::save_profile(folder, {.name = own}, sample(who * 100 + i)), timing::profile_result::done);
            EXPECT_EQ(timing::save_profile(folder, {.name = "shared", .note = std::to_string(who)}, sample(who)),
                      timing::profile_result::done);
        }
    };
    std::thread first(writer, 1);
    std::thread second(writer, 2);
    first.join();
    second.join();
    const timing::profile_listing listing = timing::list_profiles(folder);
    EXPECT_TRUE(listing.damaged.empty());
    // 40 own profiles for each of the two writers, plus shared: 81.
    EXPECT_EQ(listing.profiles.size(), 2u * each + 1);
    for (int who : {1, 2}) {
        for (int i = 0; i < each; ++i) {
            const std::string own = "writer " + std::to_string(who) + " #" + std::to_string(i);
            EXPECT_EQ(as_bytes(timing::read_profile_data(folder, own).bytes), as_bytes(sample(who * 100 + i))) << own;
        }
    }
    // The profile both wrote is one writer's whole: its data and its note.
    const QByteArray shared = as_bytes(timing::read_profile_data(folder, "shared").bytes);
    const std::optional<timing::profile> shared_side = timing::find_profile(listing, "shared");
    ASSERT_TRUE(shared_side.has_value());
    ASSERT_TRUE(shared_side->note == "1" || shared_side->note == "2");
    // The note says whose sample the data must be, so a .bin from one writer paired with the
    // other's .json fails here.
    EXPECT_EQ(shared, as_bytes(sample(std::stoi(shared_side->note))));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden).size(),
              static_cast<qsizetype>(listing.profiles.size() * 2));
}

// A save in another program holds the folder; this one's two files wait for
// it, so one name saved by both never ends with one's data and the other's note.
TEST(timing_profiles, a_save_waits_for_another_programs_save_to_finish)
{
    QTemporaryDir dir;
    const std::string folder = dir.filePath("profiles").toStdString();
    ASSERT_EQ(timing::save_profile(folder, {.name = "first"}, sample(1)), timing::profile_result::done);
    // Holds an exclusive flock on the folder through a descriptor of its own, so save_profile in
    // the thread below must wait for it.
    const int other = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    std::atomic<bool> saved = false;
    std::thread saver([&] {
        EXPECT_EQ(timing::save_profile(folder, {.name = "second", .note = "n"}, sample(2)),
                  timing::profile_result::done);
        saved = true;
    });
    // After 200 ms the save has neither returned nor made second visible to a listing, and the
    // listing itself does not wait for the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(saved);
    EXPECT_FALSE(timing::find_profile(timing::list_profiles(folder), "second").has_value());
    ::close(other);
    // Closing the descriptor released the flock, so the waiting save finishes and join returns.
    saver.join();
    EXPECT_EQ(as_bytes(timing::read_profile_data(folder, "second").bytes), as_bytes(sample(2)));
    EXPECT_EQ(timing::find_profile(timing::list_profiles(folder), "second")->note, "n");
}

TEST(timing_profiles, a_damaged_profile_is_refused_by_name_and_the_others_still_list)
{
    struct damage {
        std::string name;
        const char* suffix;  // the file spoilt
        QByteArray content;
    };
    QByteArray out_of_range = as_bytes(sample(1));
    out_of_range[4] = 0x10;  // h2pos above 4095
    // Each case spoils one file of an otherwise good profile: a .bin of the wrong length or out of
    // range, or a .json that does not parse, names another profile, or holds a negative size.
    const damage cases[] = {
        {"short data", ".bin", as_bytes(sample(1)).left(200)},
        {"long data", ".bin", as_bytes(sample(1)) + "x"},
        {"out of range", ".bin", out_of_range},
        {"not json", ".json", "{\"name\": "},
        {"another name", ".json", "{\"name\": \"someone else\"}"},
        {"bad size", ".json", "{\"name\": \"bad size\", \"input\": {\"h\": -1, \"v\": 2}}"},
    };
    QTemporaryDir dir;
    const std::string folder = dir.filePath("profiles").toStdString();
    const QDir q(QString::fromStdString(folder));
    ASSERT_EQ(timing::save_profile(folder, {.name = "good"}, sample(0)), timing::profile_result::done);
    for (const damage& d : cases) {
        // Saved whole first, then one file rewritten, so the other file of the pair stays valid.
        ASSERT_EQ(timing::save_profile(folder, {.name = d.name}, sample(1)), timing::profile_result::done);
        const QString file = QString::fromStdString(timing::profile_file_stem(d.name)) + d.suffix;
        ASSERT_TRUE(write_all(q.filePath(file), d.content)) << d.name;
    }
    const timing::profile_listing listing = timing::list_profiles(folder);
    // Only good lists as a profile; the damaged ones are reported apart and do not stop the
    // listing.
    EXPECT_EQ(names_of(listing), std::vector<std::string>{"good"});
    std::vector<std::string> damaged;
    for (const timing::damaged_profile& d : listing.damaged) {
        damaged.push_back(d.name);
    }
    std::vector<std::string> expected;
    for (const damage& d : cases) {
        expected.push_back(d.name);
    }
    std::ranges::sort(expected);
    // The damaged list holds the saved names in byte order, even for the .json that cannot be
    // parsed.
    EXPECT_EQ(damaged, expected);
    // Reading a damaged profile's data by name gives damaged rather than bytes.
    EXPECT_EQ(timing::read_profile_data(folder, "short data").result, timing::profile_result::damaged);
}

TEST(timing_profiles, rename_and_remove_keep_the_others_and_refuse_what_is_not_there)
{
    QTemporaryDir dir;
    const std::string folder = dir.filePath("profiles").toStdString();
    // Positional fields: name, note and input counts; the rename must carry all three along with
    // the data.
    ASSERT_EQ(timing::save_profile(folder, {"a", "note a", timing::picture_counts{633, 470}}, sample(1)),
              timing::profile_result::done);
    ASSERT_EQ(timing::save_profile(folder, {.name = "b"}, sample(2)), timing::profile_result::done);
    // Renaming onto an existing name is refused with exists, and the listing below shows both
    // profiles still there.
    EXPECT_EQ(timing::rename_profile(folder, "a", "b"), timing::profile_result::exists);
    EXPECT_EQ(timing::rename_profile(folder, "x", "y"), timing::profile_result::no_such_profile);
    EXPECT_EQ(timing::rename_profile(folder, "a", "テレビ"), timing::profile_result::done);
    const timing::profile_listing listing = timing::list_profiles(folder);
    // The multibyte name sorts after b because its first UTF-8 byte is above any ASCII byte.
    EXPECT_EQ(names_of(listing), (std::vector<std::string>{"b", "テレビ"}));
    const timing::profile renamed = *timing::find_profile(listing, "テレビ");
    EXPECT_EQ(renamed.note, "note a");
    EXPECT_EQ(renamed.input, (timing::picture_counts{633, 470}));
    EXPECT_EQ(as_bytes(timing::read_profile_data(folder, "テレビ").bytes), as_bytes(sample(1)));
    EXPECT_EQ(timing::remove_profile(folder, "b"), timing::profile_result::done);
    // A second remove of the same name finds nothing.
    EXPECT_EQ(timing::remove_profile(folder, "b"), timing::profile_result::no_such_profile);
    EXPECT_EQ(names_of(timing::list_profiles(folder)), std::vector<std::string>{"テレビ"});
}

// zova3 run with its profiles in a folder of the test's own.
class zova3_profiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old value is kept for TearDown; XDG_DATA_HOME points zova3 at data_, under which it
        // keeps zova3/profiles.
        before_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", before_); }
    // The folder zova3 uses, so the core functions in this process read and write what zova3 sees.
    std::string folder() const { return (data_.path() + "/zova3/profiles").toStdString(); }

    QByteArray before_;
    QTemporaryDir data_;
    // Declared after data_, so it is built after the folder and destroyed before it.
    zova3_bench bench_;
};

TEST_F(zova3_profiles, save_keeps_the_unit_area_and_input_and_match_finds_it)
{
    // The unit's picture counts become the profile's input, stored as 793x590 and printed as
    // 800x600; in both match cases below the printed size is the counts plus 7 and 10.
    ASSERT_TRUE(bench_.start_sim({"--picture-size", "793x590"}));
    zova3_outcome o = bench_.run({"timing", "profile", "save", "PC-9801 (24kHz)", "--note", "ゲーム用"});
    ASSERT_EQ(o.exit_code, 0) << shown(o);
    EXPECT_EQ(o.out, "timing area saved as profile PC-9801 (24kHz), tuned for input 800x600\n");
    // timing save reads the same unit area into a file, for the export comparison below.
    o = bench_.run({"timing", "save", "unit.bin"});
    ASSERT_EQ(o.exit_code, 0) << shown(o);
    // The sim is stopped here, so export, import and list must work with no unit.
    bench_.stop_sim();

    // Exported, the profile is the file timing save wrote; imported, that
    // file is a profile again.
    o = bench_.run({"timing", "profile", "export", "PC-9801 (24kHz)", "out.bin"});
    ASSERT_EQ(o.exit_code, 0) << shown(o);
    EXPECT_EQ(read_all(bench_.file("out.bin")), read_all(bench_.file("unit.bin")));
    // Imported without a name, the profile takes the file's name less its extension: unit.
    o = bench_.run({"timing", "profile", "import", "unit.bin"});
    ASSERT_EQ(o.exit_code, 0) << shown(o);
    EXPECT_EQ(as_bytes(timing::read_profile_data(folder(), "unit").bytes), read_all(bench_.file("unit.bin")));

    o = bench_.run({"timing", "profile", "list", "--json"});
    ASSERT_EQ(o.exit_code, 0) << shown(o);
    const QJsonObject listed = QJsonDocument::fromJson(o.out.toUtf8()).object();
    const QJsonArray profiles = listed.value("profiles").toArray();
    ASSERT_EQ(profiles.size(), 2) << shown(o);
    // The first profile sorts before unit because P comes before u in byte order.
    EXPECT_EQ(profiles[0].toObject().value("name"), "PC-9801 (24kHz)");
    EXPECT_EQ(profiles[0].toObject().value("note"), "ゲーム用");
    // Stored input is the unit's raw counts; an imported file has none, listed as null.
    EXPECT_EQ(profiles[0].toObject().value("input"), (QJsonObject{{"h", 793}, {"v", 590}}));
    EXPECT_EQ(profiles[1].toObject().value("name"), "unit");
    EXPECT_EQ(profiles[1].toObject().value("input"), QJsonValue::Null);

    struct match_case {
        QString size;
        int exit_code;
        QString out;
    };
    const match_case cases[] = {
        {"793x590", 0, "tuned for input 800x600:\nPC-9801 (24kHz)\t800x600\tゲーム用\n"},
        {"633x470", 1, "no profile was tuned for input 640x480\n"},
    };
    // Each case restarts the sim with a picture size; match reads the unit's size and lists the
    // profiles tuned for it, exiting 1 when there are none.
    for (const match_case& m : cases) {
        ASSERT_TRUE(bench_.start_sim({"--picture-size", m.size}));
        o = bench_.run({"timing", "profile", "match"});
        EXPECT_EQ(o.exit_code, m.exit_code) << shown(o);
        EXPECT_EQ(o.out, m.out) << shown(o);
        // Asked, never applied: no timing frame goes out.
        for (const testing_support::traced_frame& f : bench_.stop_sim()) {
            EXPECT_NE(f.bytes[0], 0x11) << m.size.toStdString();
            EXPECT_NE(f.bytes[0], 0x12) << m.size.toStdString();
        }
    }
}

TEST_F(zova3_profiles, apply_sends_the_frames_of_a_load_of_the_same_file)
{
    // The same sample bytes go to a profile and to a plain file, so load and apply have the same
    // data to send.
    ASSERT_TRUE(write_all(bench_.file("tuned.bin"), as_bytes(sample(5))));
    zova3_outcome o = bench_.run({"timing", "profile", "import", "tuned.bin", "チューン"});
    ASSERT_EQ(o.exit_code, 0) << shown(o);
    ASSERT_TRUE(bench_.start_sim({"--timing-base", "0x2310"}));
    o = bench_.run({"timing", "load", "tuned.bin"});
    ASSERT_EQ(o.exit_code, 0) << shown(o);
    o = bench_.run({"timing", "profile", "apply", "チューン"});
    ASSERT_EQ(o.exit_code, 0) << shown(o);
    EXPECT_EQ(o.out, "timing area loaded from profile チューン\n");
    // The trace splits into one run per command; the load's run must hold more than 19 entries,
    // and apply's must hold the same bytes.
    const auto runs = testing_support::runs_of(bench_.stop_sim());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_GT(runs[0].size(), 19u);
    EXPECT_EQ(bytes_of(runs[1]), bytes_of(runs[0]));
}

TEST_F(zova3_profiles, refusals_name_what_exists_and_send_nothing)
{
    // b is saved before a, so the profile list in each message shows that names are sorted.
    ASSERT_EQ(timing::save_profile(folder(), {.name = "b"}, sample(1)), timing::profile_result::done);
    ASSERT_EQ(timing::save_profile(folder(), {.name = "a"}, sample(2)), timing::profile_result::done);
    ASSERT_TRUE(bench_.start_sim());
    struct refusal {
        QStringList arguments;
        int exit_code;
        QString err;
    };
    // Exit 1 for refused operations, a tab in a name among them, with the message naming what
    // exists; exit 2 for a command line zova3 cannot take: a missing word or argument, or --note
    // where it is not accepted, given twice or without a value.
    const refusal cases[] = {
        {{"timing", "profile", "apply", "c"}, 1, "zova3: no profile named c; profiles: a, b\n"},
        {{"timing", "profile", "diff", "a", "c"}, 1, "zova3: no profile named c; profiles: a, b\n"},
        {{"timing", "profile", "rename", "a", "b"}, 1, "zova3: a profile named b exists already\n"},
        {{"timing", "profile", "remove", "c"}, 1, "zova3: no profile named c; profiles: a, b\n"},
        {{"timing", "profile", "save", "x\ty"}, 1, ""},
        {{"timing", "profile"}, 2, ""},
        {{"timing", "profile", "apply"}, 2, ""},
        {{"timing", "profile", "apply", "a", "--note", "n"}, 2, ""},
        {{"timing", "show", "--note", "n"}, 2, ""},
        {{"timing", "profile", "save", "x", "--note=a", "--note", "b"}, 2, ""},
        {{"timing", "profile", "save", "x", "--note"}, 2, ""},
        {{"timing", "profile", "export", "a"}, 2, ""},
    };
    for (const refusal& r : cases) {
        const zova3_outcome o = bench_.run(r.arguments);
        EXPECT_EQ(o.exit_code, r.exit_code) << shown(o);
        if (!r.err.isEmpty()) {
            EXPECT_EQ(o.err, r.err) << shown(o);
        }
    }
    // None of the refusals sent anything to the unit.
    EXPECT_TRUE(bench_.stop_sim().empty());
    const zova3_outcome diff = bench_.run({"timing", "profile", "diff", "a", "b"});
    EXPECT_EQ(diff.exit_code, 1) << shown(diff);
    // sample(1) and sample(2) differ by 13 at every byte before masking, and 13 is no multiple of
    // 16, so even the masked high bytes differ and every parameter is reported.
    EXPECT_TRUE(diff.out.endsWith("a and b differ in 14 of the fourteen parameters\n")) << shown(diff);
}

// The shells offer the profiles by name, blanks and all, as zova3 lists them.
TEST_F(zova3_profiles, bash_completion_offers_the_profile_words_and_names)
{
    // Names with a blank, a hyphen and multibyte characters, each of which must be offered whole.
    for (const char* name : {"PC-98 24k", "PC-88", "テレビ"}) {
        ASSERT_EQ(timing::save_profile(folder(), {.name = name}, sample(1)), timing::profile_result::done);
    }
    ASSERT_TRUE(write_all(bench_.file("old.bin"), as_bytes(sample(2))));
    const zova3_outcome script = bench_.run({"completion", "bash"});
    ASSERT_EQ(script.exit_code, 0) << shown(script);
    ASSERT_TRUE(write_all(bench_.file("zova3.bash"), script.out.toUtf8()));
    struct offer_case {
        QString line;
        QStringList offered;
    };
    // After --note nothing is offered, and import offers files from the working folder.
    const offer_case cases[] = {
        {"zova3 timing profile ",
         {"list", "save", "apply", "show", "diff", "rename", "remove", "import", "export", "match"}},
        {"zova3 timing profile apply PC", {"PC-98 24k", "PC-88"}},
        {"zova3 timing profile diff テレビ ", {"PC-98 24k", "PC-88", "テレビ"}},
        {"zova3 timing profile import ol", {"old.bin"}},
        {"zova3 timing profile save x --note ", {}},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Puts the built zova3 first on PATH for anything the completion script runs.
    env.insert("PATH", QFileInfo(testing_support::zova3_program()).absolutePath() + ":" + env.value("PATH"));
    for (const offer_case& c : cases) {
        QProcess bash;
        bash.setProcessEnvironment(env);
        bash.setWorkingDirectory(bench_.file(""));
        // The snippet splits the line into COMP_WORDS, adds an empty word when the line ends in a
        // blank so a new word is completed, points COMP_CWORD at the last word, runs _zova3 and
        // prints each offer on its own line.
        bash.start("bash", {"-c",
                            "source zova3.bash; read -r -a COMP_WORDS <<< \"$1\"; "
                            "[[ $1 == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                            "_zova3; printf '%s\\n' \"${COMPREPLY[@]}\"",
                            "bash", c.line});
        ASSERT_TRUE(bash.waitForFinished(10000));
        // Split on newlines only, so an offer with a blank such as PC-98 24k stays one entry; both
        // lists are sorted because the order of offers is not checked.
        QStringList offered = QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QStringList expected = c.offered;
        offered.sort();
        expected.sort();
        EXPECT_EQ(offered, expected) << c.line.toStdString();
    }
}

}  // namespace
