#include "flash/qt/verification.h"

#include <QCoreApplication>

namespace flash {

namespace {

QString hex(std::uint16_t v)
{
    return QString::number(v, 16).toUpper();
}

}  // namespace

QString verification_line(const outcome& result, sum_spelling spelling)
{
    if (result.ok) {
        // "Chack" is the adjustment program's own spelling, kept as its users have always seen it.
        const QString written = spelling == sum_spelling::chack
                                    ? QCoreApplication::translate("flash", "Chack sum=%1  Write OK  rom=%2 file=%3")
                                    : QCoreApplication::translate("flash", "Check sum=%1  Write OK  rom=%2 file=%3");
        return written.arg(hex(result.file_sum).rightJustified(4, u'0'), hex(result.unit_sum), hex(result.file_sum));
    }
    // A unit that never reported its sum ready shows as rom=0, the sum of a
    // read that got no answer.
    return QCoreApplication::translate("flash", "Write error  rom=%1 file=%2")
        .arg(hex(result.unit_sum), hex(result.file_sum));
}

}  // namespace flash
