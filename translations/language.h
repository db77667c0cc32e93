// Which catalogue of texts a program speaks, chosen from the desktop's
// user-interface languages, and the translator that speaks it.
#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>

class QCoreApplication;

namespace language {

// The language a program's texts are written in, spoken with no translation.
enum class source { japanese, english };

// What the user asked for, as the system locale reports it.
struct request {
    QString locale_name;       // QLocale::system().name(): "C" for the C and POSIX locales
    QStringList ui_languages;  // QLocale::system().uiLanguages(), first choice first
};

request system_request();

// The translation to load ("en", "ja" ...), or empty for the source texts.
// The C locale keeps the source texts, so scripts see fixed texts whatever
// LANGUAGE says (as gettext does). Otherwise the first language in the list
// that is the source language or has a translation wins; none of them:
// English.
QString choose(const request& asked, source written_in, const QStringList& translations);

// The translations embedded for a catalogue ("windows", "zova3"): the
// languages of its compiled files.
QStringList embedded_translations(const QString& catalogue);

// The compiled translation of a catalogue into a language; null when none
// is embedded.
std::unique_ptr<QTranslator> translator_for(const QString& catalogue, const QString& code);

// Chooses for the system's languages and installs that translation into the
// application; returns what was chosen (empty: the source texts).
QString install(QCoreApplication& app, const QString& catalogue, source written_in);

// Qt's own translation into a language ("ja"), for the parts of the windows
// Qt draws itself: the file dialogs' labels and the questions' buttons. Read
// from Qt's installed translations (Debian: qt6-translations-l10n); null for
// English, which those parts are written in, and when none is installed.
std::unique_ptr<QTranslator> qt_translator_for(const QString& code);

// Installs Qt's translation into the language a catalogue is spoken in: the
// code install() returned for it (empty: its source language). Returns the
// language installed, empty when none was.
QString install_qt(QCoreApplication& app, const QString& chosen, source written_in);

}  // namespace language
