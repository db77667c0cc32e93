/*
 * Builds the bash and zsh completion scripts by filling the @NAME@ markers of two fixed templates
 * with names taken from the command table, the global options, the remote keys, the timing
 * parameters and the profile words. completion_script chooses the template by shell name and
 * passes it to filled, which makes each replacement; option_cases writes one case arm per listed
 * command from options_of. Both scripts walk the words typed so far, skip options and the word
 * after an option with a value, and find the command and up to two more words. The completion
 * command reads bash or zsh into request::word, and its run step prints that script.
 */
#include "cli/completion.h"

#include <QStringList>

#include "cli/arguments.h"
#include "cli/common.h"
#include "cli/global_options.h"
#include "cli/timing_profiles.h"

namespace cli {

namespace {

// What every command takes after its name, as the shells complete it.
QStringList common_options()
{
    // The global options that set how much zova3 says, each by short and long name, followed by
    // --help.
    return every_command_option_names() << "--help";
}

// Only rows with listed set are named, so a hidden row is neither offered as a command nor given a
// case arm.
QStringList command_names()
{
    QStringList names;
    for (const command_row& row : command_table()) {
        if (row.listed) {
            names << text_of(row.name);
        }
    }
    return names;
}

// Order: the row's own flag words, then -o and --output when the row writes output, then --address
// and --note when the row has them, then the every-command options. For example, a row with output
// set and no flags, address or note gives -o --output -q --quiet -v --verbose --help.
QStringList options_of(const command_row& row)
{
    QStringList options;
    for (std::string_view f : row.flags) {
        options << text_of(f);
    }
    if (row.output) {
        options << "-o"
                << "--output";
    }
    if (row.address) {
        options << "--address";
    }
    if (row.note) {
        options << "--note";
    }
    return options + common_options();
}

// One shell "case" arm per command, setting its options: NAME) options="...";;
// (bash) or NAME) options=(...) ;; (zsh).
QString option_cases(bool zsh)
{
    // Each arm ends in a newline, so the "    esac" that follows @OPTIONS@ in the templates lands
    // on a line of its own. The zsh arm fills an array because the script adds it with compadd -a;
    // the bash arm fills a string because the script passes it to compgen -W.
    QString text;
    for (const command_row& row : command_table()) {
        if (row.listed) {
            text += QString(zsh ? "    %1) options=(%2) ;;\n" : "    %1) options=\"%2\" ;;\n")
                        .arg(text_of(row.name), options_of(row).join(' '));
        }
    }
    return text;
}

// Bash's COMP_WORDS holds the program name at index 0, so the scan starts at 1. The @VALUED@ arm
// steps over the word after a valued option, so a path given to --record is not taken as the
// command. After a path option the previous-word case completes files, and after --address or
// --note it offers nothing. Profile names come from running zova3 timing profile list and keeping
// its first tab-separated column.
constexpr const char* bash_template = R"(# bash completion for zova3                                -*- shell-script -*-
# Written by zova3 completion bash from its command table.

_zova3()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="@COMMANDS@"
    local command="" sub="" third="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        @VALUED@) ((i++)) ;;
        -*) ;;
        *)
            if [[ -z $command ]]; then
                command=${COMP_WORDS[i]}
            elif [[ -z $sub ]]; then
                sub=${COMP_WORDS[i]}
            elif [[ -z $third ]]; then
                third=${COMP_WORDS[i]}
            fi
            ;;
        esac
    done

    case $prev in
    @PATHS@)
        COMPREPLY=($(compgen -f -- "$cur"))
        compopt -o filenames 2>/dev/null
        return
        ;;
    --address | --note) return ;;
    esac

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands @FIRST@" -- "$cur"))
        return
    fi

    local options=""
    case $command in
@OPTIONS@    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    case $command in
    key) COMPREPLY=($(compgen -W "@KEYS@" -- "$cur")) ;;
    freeze) [[ -z $sub ]] && COMPREPLY=($(compgen -W "on off" -- "$cur")) ;;
    help) [[ -z $sub ]] && COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
    completion) [[ -z $sub ]] && COMPREPLY=($(compgen -W "bash zsh" -- "$cur")) ;;
    timing)
        case $sub in
        "") COMPREPLY=($(compgen -W "show save load set diff profile" -- "$cur")) ;;
        set)
            COMPREPLY=($(compgen -W "@PARAMETERS@" -S = -- "$cur"))
            compopt -o nospace 2>/dev/null
            ;;
        save | load | show | diff)
            COMPREPLY=($(compgen -f -- "$cur"))
            compopt -o filenames 2>/dev/null
            ;;
        profile)
            if [[ -z $third ]]; then
                COMPREPLY=($(compgen -W "@PROFILE_WORDS@" -- "$cur"))
            elif [[ $third == import && $prev == import ]]; then
                COMPREPLY=($(compgen -f -- "$cur"))
                compopt -o filenames 2>/dev/null
            else
                local IFS=$'\n' names
                names=$(zova3 timing profile list 2>/dev/null | cut -f1)
                COMPREPLY=($(compgen -W "$names" -- "$cur"))
            fi
            ;;
        esac
        ;;
    update)
        COMPREPLY=($(compgen -f -X '!*.[zZ]3[bB]' -- "$cur") $(compgen -d -- "$cur"))
        compopt -o filenames 2>/dev/null
        ;;
    load)
        COMPREPLY=($(compgen -f -- "$cur"))
        compopt -o filenames 2>/dev/null
        ;;
    esac
}
complete -F _zova3 zova3
)";

// In zsh, words holds the program name at index 1 and CURRENT is the word being completed, so the
// scan starts at 2. ${(f)listed} splits the profile list output into one name per line. update
// offers files ending in .z3b or .Z3B, and the (-.) qualifier keeps only regular files, following
// symlinks.
constexpr const char* zsh_template = R"(#compdef zova3
# zsh completion for zova3, written by zova3 completion zsh from its command table.

_zova3() {
    local -a commands options
    local command="" sub="" third="" i
    commands=(@COMMANDS@)
    for ((i = 2; i < CURRENT; i++)); do
        case ${words[i]} in
        @VALUED@) ((i++)) ;;
        -*) ;;
        *)
            if [[ -z $command ]]; then
                command=${words[i]}
            elif [[ -z $sub ]]; then
                sub=${words[i]}
            elif [[ -z $third ]]; then
                third=${words[i]}
            fi
            ;;
        esac
    done

    case ${words[CURRENT-1]} in
    @PATHS@) _files; return ;;
    --address) _message 'flash address'; return ;;
    --note) _message 'note'; return ;;
    esac

    if [[ -z $command ]]; then
        compadd -a commands
        compadd -- @FIRST@
        return
    fi

    case $command in
@OPTIONS@    esac
    if [[ ${words[CURRENT]} == -* ]]; then
        compadd -a options
        return
    fi

    case $command in
    key) compadd -- @KEYS@ ;;
    freeze) [[ -z $sub ]] && compadd -- on off ;;
    help) [[ -z $sub ]] && compadd -a commands ;;
    completion) [[ -z $sub ]] && compadd -- bash zsh ;;
    timing)
        case $sub in
        "") compadd -- show save load set diff profile ;;
        set) compadd -S = -- @PARAMETERS@ ;;
        save | load | show | diff) _files ;;
        profile)
            if [[ -z $third ]]; then
                compadd -- @PROFILE_WORDS@
            elif [[ $third == import && ${words[CURRENT-1]} == import ]]; then
                _files
            else
                local -a names
                local listed
                listed=$(zova3 timing profile list 2>/dev/null | cut -f1)
                names=(${(f)listed})
                compadd -a names
            fi
            ;;
        esac
        ;;
    update) _files -g '*.(z3b|Z3B)(-.)' ;;
    load) _files ;;
    esac
}

_zova3 "$@"
)";

// A script with the table's commands, options, keys and parameters in place.
QString filled(const char* script, bool zsh)
{
    QString s = QString::fromUtf8(script);
    s.replace("@COMMANDS@", command_names().join(' '));
    // The arms for @OPTIONS@ carry their own indentation, which is why the marker stands at the
    // start of its line in both templates.
    s.replace("@OPTIONS@", option_cases(zsh));
    // Before the command: every option of every command, those that only
    // stand there, and --version; the options with a value take a path.
    s.replace("@FIRST@", (global_option_names() << "--help"
                                                << "--version")
                             .join(' '));
    // Each of these options is followed by a file path, so the previous-word case completes files
    // after them; with the current table this gives "-o | --output | --record | --device".
    const QStringList paths = QStringList{"-o", "--output"} + global_options_with_a_value();
    // --address and --note also take a value, so the scan steps over it, but after them the
    // scripts offer no path: bash offers nothing and zsh shows a message.
    s.replace("@VALUED@", (paths + QStringList{"--address", "--note"}).join(" | "));
    s.replace("@PATHS@", paths.join(" | "));
    s.replace("@KEYS@", remote_key_names().join(' '));
    s.replace("@PARAMETERS@", timing_parameter_names().join(' '));
    // timing_profile_words holds C strings, so each one is converted from Latin-1 before joining.
    QStringList profile_words;
    for (const char* w : timing_profile_words) {
        profile_words << QString::fromLatin1(w);
    }
    s.replace("@PROFILE_WORDS@", profile_words.join(' '));
    return s;
}

// The check takes exactly one positional word and compares it case-sensitively. Because only bash
// and zsh pass, completion_script never returns its empty result on this path.
std::optional<QString> parse_completion(const words& w, request& r)
{
    if (w.positional.size() != 1 || (w.positional[0] != "bash" && w.positional[0] != "zsh")) {
        return usage_error(r);
    }
    r.word = w.positional[0];
    return std::nullopt;
}

int run_completion(const request& r, const console& c)
{
    // The script is written unchanged; it already ends with a newline because both templates end
    // with one.
    std::fputs(qPrintable(completion_script(r.word)), c.out);
    return exit_ok;
}

// The summary is only marked for translation here; help translates it in the "zova3" context when
// it prints it.
constexpr usage_line usage[] = {{"completion bash|zsh", QT_TRANSLATE_NOOP("zova3", "the shell completion script")}};

}  // namespace

// The name must match exactly; any other string gives an empty QString.
QString completion_script(const QString& shell)
{
    if (shell == "bash") {
        return filled(bash_template, false);
    }
    if (shell == "zsh") {
        return filled(zsh_template, true);
    }
    return {};
}

// The package's build installs the scripts; a user may write them too.
command_row completion_command()
{
    // Only these four fields are set; the others keep the defaults of command_row.
    return {.name = "completion", .usage = usage, .parse = parse_completion, .run = run_completion};
}

}  // namespace cli
