// zova3 key: the remote's keys pressed by name or code, as the remote window
// sends them.
#include "cli/key.h"

#include <QCoreApplication>

#include "cli/arguments.h"
#include "cli/common.h"
#include "devicelink/link.h"
#include "numbers/number.h"
#include "remote/keys.h"

namespace cli {

namespace {

std::optional<QString> parse_keys(const words& w, request& r)
{
    if (w.positional.isEmpty()) {
        return usage_error(r);
    }
    for (const QString& k : w.positional) {
        const std::optional<std::uint8_t> code = parse_key(k);
        if (!code && numbers::read(k.toStdString(), {})) {
            // A number, but the remote's codes are a set with gaps, not a range;
            // zova3 key --help, which the usage hint names, lists them.
            return QCoreApplication::translate("zova3", "no key of the remote has the code %1").arg(k);
        }
        if (!code) {
            return QCoreApplication::translate("zova3", "not a key of the remote: %1").arg(k);
        }
        r.keys.push_back(*code);
    }
    return std::nullopt;
}

int run_keys(const request& r, const console& c)
{
    if (const int status = unit_present(c); status != exit_ok) {
        return status;
    }
    const devicelink::loss_watch watch;
    for (const std::uint8_t code : r.keys) {
        remote::send_key(code);
        if (watch.lost()) {
            return lost(c);
        }
        say(c, QCoreApplication::translate("zova3", "key %1 (0x%2) sent")
                   .arg(text_of(remote::remote_key_with_code(code)->name))
                   .arg(code, 2, 16, QChar('0')));
    }
    return exit_ok;
}

// The keys with their codes and the faces on the remote, in zova3 --help and
// in zova3 key --help.
QString help_table()
{
    QString text = QCoreApplication::translate("zova3",
                                               "\n"
                                               "Remote keys (name, code, face on the remote):\n");
    for (const remote::remote_key& k : remote::remote_keys) {
        text += "  " + text_of(k.name).leftJustified(13) +
                QString("0x%1").arg(k.code, 2, 16, QChar('0')).toUpper().replace("0X", "0x") + "  " +
                QCoreApplication::translate("remote keys", k.face.data()) + "\n";
    }
    return text;
}

constexpr usage_line usage[] = {
    {"key NAME|CODE...", QT_TRANSLATE_NOOP("zova3",
                                           "press remote keys, by name or by code\n"
                                           "(decimal or 0x hexadecimal: zova3 key 12 0x4B)")}};

}  // namespace

QStringList remote_key_names()
{
    QStringList names;
    for (const remote::remote_key& k : remote::remote_keys) {
        names << text_of(k.name);
    }
    return names;
}

std::optional<std::uint8_t> parse_key(const QString& text)
{
    if (const auto k = remote::remote_key_named(folded(text).toStdString())) {
        return k->code;
    }
    if (const auto k = remote::remote_key_by_word(text.toStdString())) {
        return k->code;
    }
    if (const std::optional<std::uint32_t> code = parse_number(text, 0xFF)) {
        if (const auto k = remote::remote_key_with_code(*code)) {
            return k->code;
        }
    }
    return std::nullopt;
}

command_row key_command()
{
    return {.name = "key",
            .usage = usage,
            .own_help_appendix = help_table,
            .help_appendix = help_table,
            .parse = parse_keys,
            .run = run_keys};
}

}  // namespace cli
