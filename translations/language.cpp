/*
 * Picks which embedded translation a program's texts use and installs it, then installs Qt's own
 * catalogue for the language being spoken. install runs system_request, embedded_translations and
 * choose, then loads the chosen file with translator_for. install_qt takes install's result, or
 * the source language when that result is empty, and loads qt_<code> from Qt's translations
 * folder. Each installed translator is parented to the application, so it lasts until the program
 * ends.
 */
#include "translations/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace language {

namespace {

QString code_of(source s)
{
    return s == source::japanese ? QStringLiteral("ja") : QStringLiteral("en");
}

// "ja-Jpan-JP", "en_GB", "C" -> "ja", "en", "c"
QString language_part(const QString& tag)
{
    // Cuts at the first '-', then '_', then '.': "en_GB.UTF-8" gives "en".
    QString lang = tag.section(u'-', 0, 0).section(u'_', 0, 0).section(u'.', 0, 0);
    return lang.toLower();
}

const QString folder = QStringLiteral(":/i18n");

}  // namespace

request system_request()
{
    const QLocale system = QLocale::system();
    return {system.name(), system.uiLanguages()};
}

QString choose(const request& asked, source written_in, const QStringList& translations)
{
    const QString own = code_of(written_in);
    const QString name = asked.locale_name;
    // The locale name is checked first, so a C or POSIX locale keeps the source texts even when
    // ui_languages lists other languages.
    if (name == QStringLiteral("C") || name == QStringLiteral("POSIX") || name.isEmpty()) {
        return {};
    }
    for (const QString& tag : asked.ui_languages) {
        const QString lang = language_part(tag);
        if (lang == QStringLiteral("c") || lang == QStringLiteral("posix")) {
            return {};
        }
        // The source language met before any translation wins: for a Japanese program, ["ja",
        // "en"] gives empty, while ["en", "ja"] gives "en" when "en" is embedded.
        if (lang == own) {
            return {};
        }
        if (translations.contains(lang)) {
            return lang;
        }
    }
    // No listed language matched: "en" when the source is not English and an "en" translation is
    // embedded, otherwise empty.
    return own == QStringLiteral("en") || !translations.contains(QStringLiteral("en")) ? QString()
                                                                                       : QStringLiteral("en");
}

QStringList embedded_translations(const QString& catalogue)
{
    QStringList found;
    const QString prefix = catalogue + u'_';
    for (const QString& file : QDir(folder).entryList({prefix + QStringLiteral("*.qm")}, QDir::Files)) {
        // For catalogue "windows", "windows_en.qm" loses its 8-character prefix and then ".qm",
        // leaving "en".
        found << file.mid(prefix.size()).chopped(3);
    }
    return found;
}

std::unique_ptr<QTranslator> translator_for(const QString& catalogue, const QString& code)
{
    auto translator = std::make_unique<QTranslator>();
    // An empty code means the source texts, so no load is tried.
    if (code.isEmpty() || !translator->load(catalogue + u'_' + code, folder)) {
        return nullptr;
    }
    return translator;
}

QString install(QCoreApplication& app, const QString& catalogue, source written_in)
{
    const QString chosen = choose(system_request(), written_in, embedded_translations(catalogue));
    std::unique_ptr<QTranslator> translator = translator_for(catalogue, chosen);
    if (!translator) {
        return {};
    }
    // The application owns it from here: it speaks until the program ends.
    translator->setParent(&app);
    QCoreApplication::installTranslator(translator.release());
    return chosen;
}

std::unique_ptr<QTranslator> qt_translator_for(const QString& code)
{
    if (code.isEmpty() || code == QStringLiteral("en")) {
        return nullptr;
    }
    auto translator = std::make_unique<QTranslator>();
    // qt_<code> gathers Qt's modules' catalogues (qtbase and the others installed).
    if (!translator->load(QStringLiteral("qt_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return nullptr;
    }
    return translator;
}

QString install_qt(QCoreApplication& app, const QString& chosen, source written_in)
{
    // An empty choice still gets Qt's parts translated into the source language, for example "ja"
    // for a Japanese program.
    const QString spoken = chosen.isEmpty() ? code_of(written_in) : chosen;
    std::unique_ptr<QTranslator> translator = qt_translator_for(spoken);
    if (!translator) {
        return {};
    }
    translator->setParent(&app);
    QCoreApplication::installTranslator(translator.release());
    return spoken;
}

}  // namespace language
