#pragma once
// The headless network modes of the velquor program:
//   velquor --headless --host N [--port P]             hosts a match for N players
//   velquor --headless --join ADDRESS[:PORT] [--port P]  joins one (also velquor://host:port)
// Both run in real time over ENet, print a status line per second (connections,
// networked objects, vehicles, bytes sent and received per second) and exit cleanly
// on SIGINT/SIGTERM or after --seconds/--frames. A joining device whose connection
// drops, or is refused, leaves with a line saying so.
#include "app/AppOptions.hpp"

namespace velquor::app {

// True when the options ask for --host or --join.
bool WantsNetworkSession(const AppOptions& options);
// Runs the session; returns the process exit code (0 after a clean end, 1 when the
// session could not start or a client never reached the host).
int RunNetworkSession(const AppOptions& options);

}  // namespace velquor::app
