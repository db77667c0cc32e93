// What the windows say when the unit goes away or stops answering in the
// middle of an operation.
#pragma once

#include <QString>

namespace desktop {

inline QString lost_unit_text()
{
    return QStringLiteral("ZOVA-3との接続が切れました。");
}

inline QString no_answer_text()
{
    return QStringLiteral("ZOVA-3から応答がありません。");
}

}  // namespace desktop
