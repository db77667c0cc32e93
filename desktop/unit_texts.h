// What the windows say when the unit goes away or stops answering in the
// middle of an operation, or when it is there but may not be opened.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace desktop {

inline QString lost_unit_text()
{
    return QCoreApplication::translate("unit", "ZOVA-3との接続が切れました。");
}

inline QString no_answer_text()
{
    return QCoreApplication::translate("unit", "ZOVA-3から応答がありません。");
}

// The cause shown after the start-up check's "not connected" text when the
// unit's node refused to open.
inline QString denied_access_text(const QString& node)
{
    return QCoreApplication::translate("unit", "%1 へのアクセスが拒否されました。").arg(node);
}

}  // namespace desktop
