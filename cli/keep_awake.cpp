#include "cli/keep_awake.h"

#include <QCoreApplication>

#include "cli/common.h"

namespace cli {

inhibit::hold keep_awake(const request& r, const console& c, const QString& why)
{
    inhibit::hold h = inhibit::hold_for_write(why);
    // Containers and minimal systems have no logind: the write is what matters.
    if (!h.held() && r.talk == verbosity::verbose) {
        note(c, QCoreApplication::translate("zova3", "no sleep inhibitor (%1): the computer may sleep during the write")
                    .arg(h.failure()));
    }
    return h;
}

}  // namespace cli
