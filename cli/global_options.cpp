/*
 * Keeps one table of the options every command takes and derives from it both their parsing and
 * the names that help and shell completion use. leading_options takes options off the front of the
 * argument list, storing values into request fields through member pointers and passing options
 * without a value on as flags. every_command_flags later resolves those among the command's flags,
 * setting verbosity or the json flag. The remaining functions list help text and names from the
 * same table, so table order sets the order of their output.
 */
#include "cli/global_options.h"

#include <QCoreApplication>

#include "cli/common.h"

namespace cli {

namespace {

// An option that every command takes. Those with a value come before the
// command; the others may also come among the command's own words.
struct global_option {
    std::string_view name;
    std::string_view short_name = {};
    // A pointer to a request member, so leading_options can store any valued option without a case
    // per option.
    QString request::*value = nullptr;             // where its value goes; nullptr: it takes none
    std::optional<verbosity> talk = std::nullopt;  // how much it has zova3 say
    // Set by it; it stays among the command's flags, for the command's row to
    // allow, since not every command has what it asks for.
    bool request::*flag = nullptr;
    bool in_every_help = false;  // each command's --help repeats it
    const char* help = nullptr;  // its lines in --help
};

// Here each option without a value has either talk or flag set, which every_command_flags relies
// on when it dereferences talk.
const global_option global_options[] = {
    {.name = "--record",
     .value = &request::record,
     .help = QT_TRANSLATE_NOOP("zova3",
                               "  --record FILE                  before the command: write a trace of everything\n"
                               "                                 exchanged with the unit (also ZOVA3_RECORD=FILE)\n")},
    {.name = "--device",
     .value = &request::device,
     .help = QT_TRANSLATE_NOOP("zova3",
                               "  --device PATH                  before the command: use this unit (a hidraw node\n"
                               "                                 or a virtual unit's socket; also ZOVA3_DEVICE)\n")},
    {.name = "--quiet",
     .short_name = "-q",
     .talk = verbosity::quiet,
     .in_every_help = true,
     .help = QT_TRANSLATE_NOOP("zova3", "  -q, --quiet                    errors only\n")},
    {.name = "--verbose",
     .short_name = "-v",
     .talk = verbosity::verbose,
     .in_every_help = true,
     .help = QT_TRANSLATE_NOOP("zova3",
                               "  -v, --verbose                  also one line per exchange with the unit, on\n"
                               "                                 stderr\n")},
    {.name = "--json",
     .flag = &request::json,
     .help = QT_TRANSLATE_NOOP("zova3",
                               "  --json                         the report as one JSON document on stdout\n"
                               "                                 (list, check, timing show, update, load,\n"
                               "                                 capture); a failure as {\"error\": ...}\n")},
};

// The option a word names, by either name or as --NAME=VALUE.
struct option_word {
    const global_option* option = nullptr;
    std::optional<QString> value;  // given after "="
};

// A word matches by exact long name, by short name, or as the long name followed by "=". For
// example, "--device=/dev/x" gives --device with the value "/dev/x", while "-q=1" matches nothing.
// The first match in table order wins.
option_word global_option_in(const QString& w)
{
    for (const global_option& o : global_options) {
        const QString name = text_of(o.name);
        if (w == name || (!o.short_name.empty() && w == text_of(o.short_name))) {
            return {&o, std::nullopt};
        }
        if (w.startsWith(name + "=")) {
            return {&o, w.mid(name.size() + 1)};
        }
    }
    return {};
}

}  // namespace

std::optional<QString> leading_options(QStringList& arguments, request& r, QStringList& flags)
{
    // The loop stops at the first word that is not a global option, normally the command name;
    // options after that point are left for the command.
    while (!arguments.isEmpty()) {
        const option_word o = global_option_in(arguments[0]);
        if (o.option == nullptr) {
            return std::nullopt;
        }
        const QString name = text_of(o.option->name);
        if (o.option->value == nullptr) {
            // "--quiet=1" is refused here rather than treated as a flag.
            if (o.value) {
                return QCoreApplication::translate("zova3", "option %1 takes no value").arg(name);
            }
            flags << arguments.takeFirst();
            continue;
        }
        QString value;
        // The "--record=FILE" form uses one word and the "--record FILE" form uses two; the
        // two-word form at the end of the list with nothing after it is an error.
        if (o.value) {
            value = *o.value;
            arguments.removeFirst();
        } else {
            if (arguments.size() < 2) {
                return QCoreApplication::translate("zova3", "option %1 needs a value").arg(name);
            }
            value = arguments[1];
            arguments.remove(0, 2);
        }
        // An empty value is refused in either form, for example "--record=" or "--record" followed
        // by an empty argument.
        if (value.isEmpty()) {
            return QCoreApplication::translate("zova3", "option %1 needs a value").arg(name);
        }
        QString& target = r.*(o.option->value);
        // A field that is already filled means the option came twice.
        if (!target.isEmpty()) {
            return QCoreApplication::translate("zova3", "option %1 given twice").arg(name);
        }
        target = value;
    }
    return std::nullopt;
}

std::optional<QString> every_command_flags(QStringList& flags, request& r)
{
    std::optional<QString> problem;
    // The predicate keeps unknown words, valued options and flag options; only the talk options
    // are removed, once they have been applied to r.
    flags.removeIf([&](const QString& f) {
        const global_option* o = global_option_in(f).option;
        if (o == nullptr || o->value != nullptr) {  // options with a value come before the command
            return false;
        }
        if (o->flag != nullptr) {
            r.*(o->flag) = true;
            return false;
        }
        // -q together with -v gives the error, but the same option repeated does not; r.talk still
        // ends as the last one given.
        if (r.talk != verbosity::normal && r.talk != *o->talk) {
            problem = QCoreApplication::translate("zova3", "options -q and -v exclude each other");
        }
        r.talk = *o->talk;
        return true;
    });
    return problem;
}

// With only_every set, only entries marked in_every_help are included, here -q and -v.
QString global_options_help(bool only_every)
{
    QString text;
    for (const global_option& o : global_options) {
        if (o.in_every_help || !only_every) {
            text += QCoreApplication::translate("zova3", o.help);
        }
    }
    return text;
}

// Only options with talk are listed; in this table both of them also have a short name.
QStringList every_command_option_names()
{
    QStringList names;
    for (const global_option& o : global_options) {
        if (o.talk) {
            names << text_of(o.short_name) << text_of(o.name);
        }
    }
    return names;
}

// From the current table this gives --record --device -q --quiet -v --verbose --json.
QStringList global_option_names()
{
    QStringList names;
    for (const global_option& o : global_options) {
        if (!o.short_name.empty()) {
            names << text_of(o.short_name);
        }
        names << text_of(o.name);
    }
    return names;
}

// From the current table: --record --device.
QStringList global_options_with_a_value()
{
    QStringList names;
    for (const global_option& o : global_options) {
        if (o.value != nullptr) {
            names << text_of(o.name);
        }
    }
    return names;
}

}  // namespace cli
