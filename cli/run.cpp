#include "cli/run.h"

#include <QString>

#include "capture/capture.h"
#include "cli/common.h"
#include "devicelink/link.h"
#include "remote/keys.h"

namespace cli {

namespace {

int check(const console& c)
{
    if (!unit_present(c)) {
        return exit_no_unit;
    }
    say(c, QString("ZOVA-3 answers at %1").arg(QString::fromStdString(devicelink::device_path)));
    return exit_ok;
}

int keys(const request& r, const console& c)
{
    if (!unit_present(c)) {
        return exit_no_unit;
    }
    const devicelink::loss_watch watch;
    for (const std::uint8_t code : r.keys) {
        remote::send_key(code);
        if (watch.lost()) {
            return lost(c);
        }
        say(c, QString("key %1 (0x%2) sent")
                   .arg(text_of(remote::remote_key_with_code(code)->name))
                   .arg(code, 2, 16, QChar('0')));
    }
    return exit_ok;
}

int freeze(const request& r, const console& c)
{
    if (!unit_present(c)) {
        return exit_no_unit;
    }
    const devicelink::loss_watch watch;
    adjust::send_freeze(r.freeze_on ? 1 : 0);
    if (watch.lost()) {
        return lost(c);
    }
    say(c, r.freeze_on ? "picture frozen" : "picture live");
    return exit_ok;
}

}  // namespace

int run(const request& r, console& c)
{
    switch (r.what) {
    case command::help:
        std::fputs(qPrintable(help_text()), c.out);
        return exit_ok;
    case command::version:
        say(c, version_text());
        return exit_ok;
    case command::check:
        return check(c);
    case command::key:
        return keys(r, c);
    case command::freeze:
        return freeze(r, c);
    case command::list:
        return run_list(r, c);
    case command::update:
        return run_update(r, c);
    case command::load:
        return run_load(r, c);
    case command::timing_show:
    case command::timing_save:
    case command::timing_load:
    case command::timing_set:
        return run_timing(r, c);
    case command::capture:
        return run_capture(r, c);
    }
    return exit_usage;
}

}  // namespace cli
