// zova3 list: every interface discovery looks at, and what it makes of each.
// Sends nothing, so it works with no unit and with a unit that is busy.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/arguments.h"
#include "cli/common.h"
#include "devicelink/link.h"

namespace cli {

namespace {

// Gives the fixed English word for the JSON "status" field, which is never translated, unlike
// readable_status. "unknown" is returned only for a value outside the five cases.
const char* json_status(devicelink::interface_status s)
{
    switch (s) {
    case devicelink::interface_status::used:
        return "used";
    case devicelink::interface_status::not_a_unit:
        return "not_a_unit";
    case devicelink::interface_status::no_permission:
        return "no_permission";
    case devicelink::interface_status::unusable:
        return "unusable";
    case devicelink::interface_status::not_needed:
        return "not_needed";
    }
    return "unknown";
}

// Gives the same five statuses as translated sentences for the text listing, with the same
// fallback.
QString readable_status(devicelink::interface_status s)
{
    switch (s) {
    case devicelink::interface_status::used:
        return QCoreApplication::translate("zova3", "ZOVA-3, would be used");
    case devicelink::interface_status::not_a_unit:
        return QCoreApplication::translate("zova3", "not a ZOVA-3");
    case devicelink::interface_status::no_permission:
        return QCoreApplication::translate("zova3", "ZOVA-3, no permission to open it");
    case devicelink::interface_status::unusable:
        return QCoreApplication::translate("zova3", "ZOVA-3, unusable (reports too short or unreadable)");
    case devicelink::interface_status::not_needed:
        return QCoreApplication::translate("zova3", "ZOVA-3, not needed (an earlier one is used)");
    }
    return QCoreApplication::translate("zova3", "unknown");
}

// Pads to four digits with leading zeros, so 0x46d gives "46d" padded to "046d". Both the JSON and
// the text lines use it for vendor and product.
QString hex4(std::uint16_t v)
{
    return QString("%1").arg(v, 4, 16, QChar('0'));
}

int run_list(const request& r, const console& c)
{
    // The entries come back in discovery order, and both outputs keep that order.
    const std::vector<devicelink::interface_entry> entries = devicelink::survey_interfaces();
    // With --json the whole survey is one array. An empty survey gives an empty array, not the "no
    // HID interfaces found" line, so a script always gets a document.
    if (r.json) {
        QJsonArray array;
        for (const devicelink::interface_entry& e : entries) {
            array.append(QJsonObject{
                {"path", QString::fromStdString(e.path)},
                // As the text shows them, and as lsusb and udev do: four
                // lower-case hexadecimal digits, no prefix.
                {"vendor", hex4(e.vendor)},
                {"product", hex4(e.product)},
                {"input_length", e.input_length},
                {"output_length", e.output_length},
                {"serial", QString::fromStdString(e.serial)},
                {"status", json_status(e.status)},
            });
        }
        report(c, array);
        return exit_ok;
    }
    if (entries.empty()) {
        say(c, QCoreApplication::translate("zova3", "no HID interfaces found"));
        return exit_ok;
    }
    for (const devicelink::interface_entry& e : entries) {
        // Both lengths at zero are read as "the sizes could not be learned", not as two reports of
        // length zero.
        const QString lengths =
            e.input_length == 0 && e.output_length == 0
                ? QCoreApplication::translate("zova3", "reports unknown")
                : QCoreApplication::translate("zova3", "in %1 out %2").arg(e.input_length).arg(e.output_length);
        // The serial part carries its own two leading spaces. Without a serial nothing is added,
        // and vendor:product is followed directly by the next column.
        const QString serial =
            e.serial.empty()
                ? QString()
                : QCoreApplication::translate("zova3", "  serial %1").arg(QString::fromStdString(e.serial));
        // For example "PATH  1234:abcd  serial S  in 64 out 64  not a ZOVA-3". With no serial it
        // becomes "PATH  1234:abcd  in 64 out 64  ...".
        say(c, QString("%1  %2:%3%4  %5  %6")
                   .arg(QString::fromStdString(e.path), hex4(e.vendor), hex4(e.product), serial, lengths,
                        readable_status(e.status)));
    }
    return exit_ok;
}

constexpr std::string_view flags[] = {"--json"};
constexpr usage_line usage[] = {
    {"list [--json]", QT_TRANSLATE_NOOP("zova3",
                                        "every HID interface looked at, in discovery order,\n"
                                        "and which one would be used or why not")}};

}  // namespace

// The row takes --json as its only flag and leaves parsing to only_flags, so list needs no parser
// of its own.
command_row list_command()
{
    return {.name = "list", .flags = flags, .usage = usage, .parse = only_flags, .run = run_list};
}

}  // namespace cli
