// zova3 check: the windows' start-up check alone.
#include <QCoreApplication>
#include <QJsonObject>

#include "cli/arguments.h"
#include "cli/common.h"
#include "devicelink/link.h"

namespace cli {

namespace {

int run_check(const request& r, const console& c)
{
    // unit_present finds the unit, takes it for the rest of the run and sends the presence query;
    // any status it returns other than exit_ok, such as exit_in_use or exit_no_unit, is passed
    // back unchanged.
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

constexpr std::string_view flags[] = {"--json"};
constexpr usage_line usage[] = {
    {"check [--json]", QT_TRANSLATE_NOOP("zova3", "the start-up check: does a unit answer?")}};

}  // namespace

command_row check_command()
{
    // The parser is only_flags because check takes no words besides --json.
    return {.name = "check", .flags = flags, .usage = usage, .parse = only_flags, .run = run_check};
}

}  // namespace cli
