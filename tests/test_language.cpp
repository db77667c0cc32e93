/*
 * Checks how language::choose turns a locale name and an ordered list of UI languages into a
 * translation, for a Japanese-source program offering English and an English-source program
 * offering Japanese. It also checks that the embedded English translator for the windows loads and
 * translates by context. An empty result keeps the source texts.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

#include "translations/language.h"

namespace {

using language::source;

// What Qt reports on Linux for each environment (QLocale::system().name() and
// uiLanguages()), and what each program then speaks.
struct choice_case {
    const char* environment;
    const char* locale_name;
    QStringList ui_languages;
    const char* windows;  // vsadjust and vsupdate: Japanese source, English translation
    const char* zova3;    // zova3: English source, Japanese translation
};

TEST(language_choice, follows_the_desktop_languages_and_keeps_source_texts_for_c)
{
    // A C locale name always keeps the source texts, even when the UI languages list one with
    // texts. Otherwise the first UI language that is either the source or a translation wins, and
    // with no match English is used, which for the English-source program is its source and so an
    // empty result.
    const std::vector<choice_case> cases{
        {"nothing set", "C", {"C"}, "", ""},
        {"LANG=C", "C", {"C"}, "", ""},
        {"LANG=C.UTF-8", "C", {"C"}, "", ""},
        {"LANG=POSIX", "C", {"C"}, "", ""},
        {"LANG=ja_JP.UTF-8", "ja_JP", {"ja-JP", "ja-Jpan-JP", "ja"}, "", "ja"},
        {"LANG=en_US.UTF-8", "en_US", {"en-US", "en-Latn-US", "en"}, "en", ""},
        {"LANG=de_DE.UTF-8: no German, so English", "de_DE", {"de-DE", "de-Latn-DE", "de"}, "en", ""},
        {"LANGUAGE=en LANG=ja_JP.UTF-8", "en_US", {"en", "en-Latn-US", "en-US"}, "en", ""},
        {"LC_MESSAGES=ja_JP.UTF-8 LANG=en_US.UTF-8", "ja_JP", {"ja-JP", "ja-Jpan-JP", "ja"}, "", "ja"},
        {"LC_ALL=ja_JP.UTF-8 LANG=en_US.UTF-8", "ja_JP", {"ja-JP", "ja-Jpan-JP", "ja"}, "", "ja"},
        {"LANGUAGE=fr:ja LANG=fr_FR.UTF-8: the first one with texts",
         "fr_FR",
         {"fr", "fr-Latn-FR", "fr-FR", "ja", "ja-Jpan-JP", "ja-JP"},
         "",
         "ja"},
        {"LANGUAGE=fr:de LANG=en_US.UTF-8",
         "fr_FR",
         {"fr", "fr-Latn-FR", "fr-FR", "de", "de-Latn-DE", "de-DE"},
         "en",
         ""},
        {"LANGUAGE=ja LC_ALL=C: the C locale wins, as with gettext", "C", {"ja", "ja-Jpan-JP", "ja-JP"}, "", ""},
        {"LANGUAGE=en_GB:ja LANG=C", "C", {"en-GB", "en-Latn-GB", "ja", "ja-Jpan-JP", "ja-JP"}, "", ""},
        {"LANG=fr_FR.UTF-8 LC_MESSAGES=C", "C", {"C"}, "", ""},
        {"LANG=en_GB.UTF-8", "en_GB", {"en-GB", "en-Latn-GB", "en"}, "en", ""},
    };
    for (const choice_case& c : cases) {
        SCOPED_TRACE(c.environment);
        const language::request asked{QString::fromLatin1(c.locale_name), c.ui_languages};
        // For example, with fr then ja, French has no texts and Japanese is this program's source,
        // so the result is empty; en-GB still matches the "en" translation.
        EXPECT_EQ(language::choose(asked, source::japanese, {"en"}).toStdString(), c.windows);
        EXPECT_EQ(language::choose(asked, source::english, {"ja"}).toStdString(), c.zova3);
    }
}

TEST(language_choice, embeds_the_english_windows_and_loads_them)
{
    EXPECT_TRUE(language::embedded_translations(QStringLiteral("windows")).contains(QStringLiteral("en")));
    // An unknown language or an empty one gives no translator at all.
    EXPECT_EQ(language::translator_for(QStringLiteral("windows"), QStringLiteral("fr")), nullptr);
    EXPECT_EQ(language::translator_for(QStringLiteral("windows"), QString()), nullptr);

    const auto english = language::translator_for(QStringLiteral("windows"), QStringLiteral("en"));
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->translate("vsadjust", "ＺＯＶＡ－３  Ｃｏｎｎｅｃｔ"), QStringLiteral("ZOVA-3 connected."));
    // The same face means different keys in different places.
    EXPECT_EQ(english->translate("remote", "大"), QStringLiteral("Large"));
    EXPECT_EQ(english->translate("remote headphones", "大"), QStringLiteral("Up"));
}

}  // namespace
