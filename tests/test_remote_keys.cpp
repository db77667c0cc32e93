// The named key table that zova3 uses against the panel's buttons, and the
// number and key readers of zova3's command line.
#include <QTranslator>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>

#include "adjust/remote_window.h"
#include "cli/arguments.h"
#include "cli/key.h"
#include "remote/keys.h"
#include "translations/language.h"

namespace {

TEST(remote_keys, are_exactly_the_panel_keys_with_unique_plain_names)
{
    std::multiset<int> panel;
    for (const adjust::remote_button& b : adjust::remote_buttons) {
        if (b.code != adjust::power_key) {
            panel.insert(b.code);
        }
    }
    std::multiset<int> named;
    std::set<std::string_view> names;
    for (const remote::remote_key& k : remote::remote_keys) {
        named.insert(k.code);
        EXPECT_TRUE(names.insert(k.name).second) << k.name;
        EXPECT_FALSE(k.name.empty());
        for (char c : k.name) {
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
                        c == '_')
                << k.name;
        }
    }
    EXPECT_EQ(named, panel);
}

// The face zova3 gives each key is the panel's face of that code in either
// language: its English text holds the English window's face, its Japanese
// translation the Japanese window's face; a symbol is the same symbol.
TEST(remote_keys, faces_are_the_panel_faces_in_both_languages)
{
    const std::unique_ptr<QTranslator> english_windows = language::translator_for("windows", "en");
    const std::unique_ptr<QTranslator> japanese_zova3 = language::translator_for("zova3", "ja");
    ASSERT_NE(english_windows, nullptr);
    ASSERT_NE(japanese_zova3, nullptr);
    for (const remote::remote_key& k : remote::remote_keys) {
        const QString english = QString::fromUtf8(k.face.data(), static_cast<qsizetype>(k.face.size()));
        const QString japanese = japanese_zova3->translate("remote keys", k.face.data());
        for (const adjust::remote_button& b : adjust::remote_buttons) {
            if (b.code != k.code) {
                continue;
            }
            const QString panel = QString::fromUtf8(b.face);
            const QString panel_english = english_windows->translate(
                b.group == adjust::remote_group::headphone ? "remote headphones" : "remote", b.face);
            if (panel_english.isEmpty()) {  // a symbol, or a name the same in every language
                EXPECT_EQ(english, panel) << k.name;
                EXPECT_TRUE(japanese.isEmpty() || japanese == panel) << k.name;
                continue;
            }
            EXPECT_TRUE(english.contains(panel_english)) << k.name;
            EXPECT_TRUE(japanese.contains(panel)) << k.name;
        }
    }
}

TEST(zova3_arguments, numbers_are_decimal_or_0x_hexadecimal_within_their_limit)
{
    struct number_case {
        const char* text;
        std::uint32_t max;
        std::optional<std::uint32_t> value;
    };
    const number_case cases[] = {
        {"0", 255, 0u},
        {"12", 255, 12u},
        {"0x4B", 255, 0x4Bu},
        {"0X4b", 255, 0x4Bu},
        {"255", 255, 255u},
        {"256", 255, std::nullopt},
        {"0x100", 255, std::nullopt},
        {"", 255, std::nullopt},
        {"0x", 255, std::nullopt},
        {"-1", 255, std::nullopt},
        {"+1", 255, std::nullopt},
        {" 1", 255, std::nullopt},
        {"1 ", 255, std::nullopt},
        {"1e2", 255, std::nullopt},
        {"0xG", 255, std::nullopt},
        {"0xE8000", 0xFFFFFF, 0xE8000u},
        {"950272", 0xFFFFFF, 950272u},
        {"0x1000000", 0xFFFFFF, std::nullopt},
        {"99999999999999999999999", 0xFFFFFFFF, std::nullopt},
        // Only ASCII digits: letters and digits of other scripts are no number.
        {"0x\u00E9", 255, std::nullopt},
        {"0x\uFF11", 255, std::nullopt},
        {"\u0661\u0662", 255, std::nullopt},
        {"\uFF11\uFF12", 255, std::nullopt},
    };
    for (const number_case& c : cases) {
        EXPECT_EQ(cli::parse_number(c.text, c.max), c.value) << c.text;
    }
}

TEST(zova3_arguments, keys_are_names_or_codes_of_the_remote)
{
    struct key_case {
        const char* text;
        std::optional<std::uint8_t> code;
    };
    const key_case cases[] = {
        {"up", 0x0C},
        {"12", 0x0C},
        {"0x0c", 0x0C},
        {"mixer_pc", 0x48},
        {"0x54", 0x54},
        {"UP", 0x0C},
        {"Mixer_PC", 0x48},
        {"power", std::nullopt},
        {"POWER", std::nullopt},
        {"0", std::nullopt},
        {"0x09", std::nullopt},
        {"0x55", std::nullopt},
        {"", std::nullopt},
        {"\uFF35\uFF30", std::nullopt},  // full-width letters are no name
        // The English words on a key's face name it too, as one word or
        // with '-', '_' or spaces between them, in any case.
        {"freeze", 0x4C},
        {"Freeze", 0x4C},
        {"FREEZE", 0x4C},
        {"size small", 0x40},
        {"Size-Large", 0x49},
        {"volume_down", 0x47},
        {"VolumeUp", 0x44},
        {"d-in 3", 0x4F},
        {"pc/av", 0x17},
        {"S-Video 2", 0x16},
        {"pc match", 0x4D},
        // Only whole faces: a part of one could mean several keys, and a
        // symbol face is typed by the key's name.
        {"size", std::nullopt},
        {"volume", std::nullopt},
        {"freez", std::nullopt},
        {"-", std::nullopt},
        {"\u25B2", std::nullopt},
    };
    for (const key_case& c : cases) {
        EXPECT_EQ(cli::parse_key(c.text), c.code) << c.text;
    }
}

// A face's words can never stand for another key's name or face, so that
// each word zova3 key takes means one key.
TEST(remote_keys, every_name_and_english_face_names_its_own_key)
{
    const auto code_of = [](std::string_view word) -> std::optional<int> {
        const auto k = remote::remote_key_by_word(word);
        return k ? std::optional<int>(k->code) : std::nullopt;
    };
    for (const remote::remote_key& k : remote::remote_keys) {
        EXPECT_EQ(code_of(k.name), k.code) << k.name;
        const bool symbol = static_cast<unsigned char>(k.face[0]) >= 0x80;
        EXPECT_EQ(code_of(k.face), symbol ? std::nullopt : std::optional<int>(k.code)) << k.face;
    }
}

TEST(zova3_arguments, options_take_values_either_way_and_defaults_hold)
{
    const cli::parse_result a = cli::parse({"load", "cmd.bin"});
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.ok->address, 0xE8000u);
    EXPECT_EQ(a.ok->file, "cmd.bin");

    for (const QStringList& arguments :
         {QStringList{"load", "--address", "0x10000", "cmd.bin"}, QStringList{"load", "cmd.bin", "--address=65536"}}) {
        const cli::parse_result r = cli::parse(arguments);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.ok->address, 0x10000u);
        EXPECT_EQ(r.ok->file, "cmd.bin");
    }

    for (const QStringList& arguments : {QStringList{"capture", "-o", "a.png", "--freeze-only"},
                                         QStringList{"capture", "--output=a.png", "--freeze-only"}}) {
        const cli::parse_result r = cli::parse(arguments);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.ok->row->name, "capture");
        EXPECT_EQ(r.ok->file, "a.png");
        EXPECT_TRUE(r.ok->has("--freeze-only"));
    }

    // A file whose name starts with a dash, after "--".
    const cli::parse_result dashed = cli::parse({"timing", "load", "--", "-set.bin"});
    ASSERT_TRUE(dashed.ok) << dashed.error.toStdString();
    EXPECT_EQ(dashed.ok->row->name, "timing");
    EXPECT_EQ(dashed.ok->word, "load");
    EXPECT_EQ(dashed.ok->file, "-set.bin");

    const cli::parse_result set = cli::parse({"timing", "set", "h2pos=1000", "clamp_width=0x20"});
    ASSERT_TRUE(set.ok) << set.error.toStdString();
    ASSERT_EQ(set.ok->settings.size(), 2u);
    EXPECT_EQ(set.ok->settings[0].name, "h2pos");
    EXPECT_EQ(set.ok->settings[0].value, 1000u);
    EXPECT_EQ(set.ok->settings[1].name, "clamp_width");
    EXPECT_EQ(set.ok->settings[1].value, 0x20u);
}

}  // namespace
