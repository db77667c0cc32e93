#include "cli/common.h"

#include "devicelink/commands.h"
#include "devicelink/link.h"

namespace cli {

namespace {

void line(std::FILE* to, const QString& text)
{
    std::fprintf(to, "%s\n", qPrintable(text));
    std::fflush(to);
}

}  // namespace

void say(const console& c, const QString& text)
{
    line(c.out, text);
}

void fail(const console& c, const QString& text)
{
    line(c.err, "zova3: " + text);
}

QString text_of(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool unit_present(const console& c)
{
    if (devicelink::unit_answers()) {
        return true;
    }
    if (devicelink::device_detected) {
        fail(c, QString("the ZOVA-3 at %1 does not answer").arg(QString::fromStdString(devicelink::device_path)));
    } else if (const std::string node = devicelink::denied_path(); !node.empty()) {
        fail(c, QString("access to the ZOVA-3 at %1 was denied; install the udev rule 60-zova3.rules and re-plug "
                        "the unit, or log in at the seat")
                    .arg(QString::fromStdString(node)));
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

}  // namespace cli
