// Keeping the windows painted while the link waits for a reply, without
// letting anything send in the middle of that exchange.
#pragma once

#include <QObject>

#include <functional>

namespace desktop {

// From now on a read that waits for the unit lets the windows repaint and the
// tick timer run; input from the user waits until the read is over.
void repaint_during_reads();

// Runs what at once, or, while a read waits for its reply, as soon as that
// exchange is over. For handlers that send and can be started by something
// other than the user (a close from the window manager, a queued check).
void when_link_free(QObject* context, std::function<void()> what);

}  // namespace desktop
