// The per-user folder that holds what our programs share at run time: the
// virtual units' sockets and the unit locks.
#pragma once

#include <string>

namespace devicelink {

// The directory in which virtual units live: $XDG_RUNTIME_DIR/zova3 when that
// variable is set and not empty, else /tmp/zova3-<uid>.
std::string virtual_unit_directory();
// Whether the directory may be trusted: under /tmp another account could
// otherwise plant a unit there.
bool virtual_unit_directory_trusted(const std::string& directory);

}  // namespace devicelink
