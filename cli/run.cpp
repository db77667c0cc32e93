#include "cli/run.h"

#include <QString>

#include "adjust/remote_keys.h"
#include "devicelink/commands.h"
#include "devicelink/link.h"

namespace cli {

namespace {

void say(std::FILE* to, const QString& text)
{
    std::fprintf(to, "%s\n", qPrintable(text));
    std::fflush(to);
}

void fail(const console& c, const QString& text)
{
    say(c.err, "zova3: " + text);
}

QString path_of_unit()
{
    return QString::fromStdString(devicelink::device_path);
}

// The start-up check of the windows: find the unit and send it the presence
// query. Says why when there is no unit.
bool unit_present(const console& c)
{
    if (devicelink::unit_answers()) {
        return true;
    }
    if (devicelink::device_detected) {
        fail(c, QString("the ZOVA-3 at %1 does not answer").arg(path_of_unit()));
    } else {
        fail(c, "no ZOVA-3 found (zova3 list shows the interfaces looked at)");
    }
    return false;
}

int lost(const console& c)
{
    fail(c, "the connection to the ZOVA-3 was lost");
    return exit_failed;
}

int check(const console& c)
{
    if (!unit_present(c)) {
        return exit_no_unit;
    }
    say(c.out, QString("ZOVA-3 answers at %1").arg(path_of_unit()));
    return exit_ok;
}

int keys(const request& r, const console& c)
{
    if (!unit_present(c)) {
        return exit_no_unit;
    }
    const devicelink::loss_watch watch;
    for (const std::uint8_t code : r.keys) {
        devicelink::build::remote_key(code);
        devicelink::exchange();
        if (watch.lost()) {
            return lost(c);
        }
        const auto key = adjust::remote_key_with_code(code);
        say(c.out, QString("key %1 (0x%2) sent")
                       .arg(QString::fromUtf8(key->name.data(), static_cast<qsizetype>(key->name.size())))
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
    devicelink::build::set_freeze(r.freeze_on);
    devicelink::exchange();
    if (watch.lost()) {
        return lost(c);
    }
    say(c.out, r.freeze_on ? "picture frozen" : "picture live");
    return exit_ok;
}

int not_built(const console& c, const char* name)
{
    fail(c, QString("%1 is not available in this build").arg(name));
    return exit_failed;
}

}  // namespace

int run(const request& r, console& c)
{
    switch (r.what) {
    case command::help:
        std::fputs(qPrintable(help_text()), c.out);
        return exit_ok;
    case command::version:
        say(c.out, version_text());
        return exit_ok;
    case command::check:
        return check(c);
    case command::key:
        return keys(r, c);
    case command::freeze:
        return freeze(r, c);
    case command::list:
        return not_built(c, "list");
    case command::update:
        return not_built(c, "update");
    case command::load:
        return not_built(c, "load");
    case command::timing_show:
    case command::timing_save:
    case command::timing_load:
    case command::timing_set:
        return not_built(c, "timing");
    case command::capture:
        return not_built(c, "capture");
    }
    return exit_usage;
}

}  // namespace cli
