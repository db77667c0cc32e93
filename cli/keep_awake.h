// zova3's side of the sleep inhibitor: taken around each flash write, and
// under -v one line when the write goes ahead without it.
#pragma once

#include <QString>

#include "cli/command.h"
#include "inhibit/inhibit.h"

namespace cli {

inhibit::hold keep_awake(const request& r, const console& c, const QString& why);

}  // namespace cli
