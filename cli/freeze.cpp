// zova3 freeze: the capture window's freeze button.
#include <QCoreApplication>

#include "capture/capture.h"
#include "cli/arguments.h"
#include "cli/common.h"
#include "devicelink/link.h"

namespace cli {

namespace {

std::optional<QString> parse_freeze(const words& w, request& r)
{
    // Exactly one positional word is accepted, passed through folded before the on/off check; any
    // other count leaves word empty and gives a usage error.
    const QString word = w.positional.size() == 1 ? folded(w.positional[0]) : QString();
    if (word != "on" && word != "off") {
        return usage_error(r);
    }
    r.word = word;
    return std::nullopt;
}

int run_freeze(const request& r, const console& c)
{
    // Nothing is sent unless unit_present reports success; its status is returned unchanged
    // otherwise.
    if (const int status = unit_present(c); status != exit_ok) {
        return status;
    }
    const bool on = r.word == "on";
    // The watch is made before the send so that a loss during send_freeze shows in lost(); the
    // message then goes out through lost instead of the confirmation.
    const devicelink::loss_watch watch;
    capture::send_freeze(on ? 1 : 0);
    if (watch.lost()) {
        return lost(c);
    }
    say(c, on ? QCoreApplication::translate("zova3", "picture frozen")
              : QCoreApplication::translate("zova3", "picture live"));
    return exit_ok;
}

constexpr usage_line usage[] = {
    {"freeze on|off", QT_TRANSLATE_NOOP("zova3", "hold the unit's picture, or let it run live")}};

}  // namespace

command_row freeze_command()
{
    return {.name = "freeze", .usage = usage, .parse = parse_freeze, .run = run_freeze};
}

}  // namespace cli
