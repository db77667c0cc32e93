// Traces recorded by a Qt program: their headers name the application and its
// version, and a timer flushes them while the event loop waits.
#pragma once

namespace devicelink {

// Called once the application's name and version are set.
void record_as_this_application();

}  // namespace devicelink
