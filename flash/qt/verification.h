// The flash procedures' Qt edge: their outcome as the line a person reads.
#pragma once

#include <QString>

#include "flash/flash.h"

namespace flash {

// The line that tells how a download ended: both sums, and whether they
// agree. vsadjust has always spelled it "Chack sum".
enum class sum_spelling { check, chack };
QString verification_line(const outcome& result, sum_spelling spelling = sum_spelling::check);

}  // namespace flash
