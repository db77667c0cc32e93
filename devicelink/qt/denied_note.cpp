/*
 * Builds the translatable note naming the node whose access was denied, with the remedy, by
 * putting node in place of %1.
 */
#include "devicelink/qt/denied_note.h"

#include <QCoreApplication>

namespace devicelink {

QString denied_access_note(const QString& node)
{
    return QCoreApplication::translate("devicelink",
                                       "access to the ZOVA-3 at %1 was denied; install the udev rule "
                                       "60-zova3.rules and re-plug the unit, or log in at the seat")
        .arg(node);
}

}  // namespace devicelink
