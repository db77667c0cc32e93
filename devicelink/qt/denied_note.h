// What zova3 and the windowed programs' start-up say about a unit's node that
// discovery was not allowed to open: whose access was denied and the way out.
#pragma once

#include <QString>

namespace devicelink {

QString denied_access_note(const QString& node);

}  // namespace devicelink
