// What the windows say when the unit goes away or stops answering in the
// middle of an operation, when it is there but may not be opened, or when
// another program is using it.
#pragma once

#include <QCoreApplication>
#include <QString>

#include "devicelink/unit_lock.h"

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

// Another program of ours holds the unit; nothing was sent.
inline QString in_use_text(const devicelink::lock_holder& holder)
{
    if (holder.program.empty()) {
        return QCoreApplication::translate("desktop", "ZOVA-3は他のプログラムが使用中です。");
    }
    return QCoreApplication::translate("desktop", "ZOVA-3は%1（プロセス %2）が使用中です。")
        .arg(QString::fromStdString(holder.program))
        .arg(holder.pid);
}

}  // namespace desktop
