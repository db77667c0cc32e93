/*
 * Runs a parsed request: run answers version itself and otherwise calls the command row's run
 * function. The handlers that talk to the unit first return unit_present's status when it is not
 * ok. Where they send, a loss_watch turns a disconnection into lost() instead of a success line.
 * help and completion write straight to c.out with fputs, so quiet does not drop them.
 */
#include "cli/run.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

#include "capture/capture.h"
#include "cli/common.h"
#include "cli/completion.h"
#include "devicelink/link.h"
#include "remote/keys.h"

namespace cli {

int run_help(const request& r, const console& c)
{
    // An empty help_topic gives the general help; otherwise the named command's help is shown.
    std::fputs(qPrintable(r.help_topic.isEmpty() ? help_text() : command_help_text(r.help_topic)), c.out);
    return exit_ok;
}

int run_check(const request& r, const console& c)
{
    if (const int status = unit_present(c); status != exit_ok) {
        return status;
    }
    say(c, QCoreApplication::translate("zova3", "ZOVA-3 answers at %1")
               .arg(QString::fromStdString(devicelink::device_path)));
    if (r.json) {
        report(c, QJsonObject{{"path", QString::fromStdString(devicelink::device_path)}, {"answers", true}});
    }
    return exit_ok;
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

int run_freeze(const request& r, const console& c)
{
    if (const int status = unit_present(c); status != exit_ok) {
        return status;
    }
    const devicelink::loss_watch watch;
    // freeze_on becomes the 1 or 0 that send_freeze takes.
    capture::send_freeze(r.freeze_on ? 1 : 0);
    if (watch.lost()) {
        return lost(c);
    }
    say(c, r.freeze_on ? QCoreApplication::translate("zova3", "picture frozen")
                       : QCoreApplication::translate("zova3", "picture live"));
    return exit_ok;
}

int run_completion(const request& r, const console& c)
{
    std::fputs(qPrintable(completion_script(r.file)), c.out);
    return exit_ok;
}

int run(const request& r, console& c)
{
    if (r.what == command::version) {
        say(c, version_text());
        return exit_ok;
    }
    const command_row* row = row_of(r.what);
    // A command with no row ends with exit_usage (2).
    return row != nullptr ? row->run(r, c) : exit_usage;
}

}  // namespace cli
