// Serving a virtual unit on a SOCK_SEQPACKET socket to every program that
// connects, as a hidraw node serves every program that opens it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "sim/unit.h"

namespace sim {

// Creates the socket (replacing a stale one), connectable by this account
// only, and listens; -1 on failure.
int listen_on(const std::string& socket_path);
// The directory a socket path lies in ("." for a bare name).
std::string socket_directory(const std::string& socket_path);
// Whether the socket's directory passes the check the programs apply before
// they look for units there: serving elsewhere would offer a unit no program
// trusts, in a place another account may control.
bool socket_directory_trusted(const std::string& socket_path);
// Accepts connections on listen_fd until stop becomes true: greets each one,
// then takes the output reports of all of them, and sends every input report
// to every connection. The unit is touched only with guard held.
void serve(unit& u, int listen_fd, const std::atomic<bool>& stop, std::mutex& guard);
// The default socket of zova3-sim in the virtual-unit directory, created
// (mode 0700) when it is missing.
std::string default_socket_path();

}  // namespace sim
