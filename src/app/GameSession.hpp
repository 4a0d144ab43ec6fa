#pragma once
// One run of the game on this machine: a device with the game's content, a session
// over ENet (a single-player host by default, `--host N` for a match of N players,
// `--join ADDRESS[:PORT]` or `velquor://host:port` to join one), played in a window
// or, with `--headless` or no display, stepped on a fixed frame time in real time.
// Either way a status line is printed once a second.
#include "AppOptions.hpp"

namespace velquor::app {

// Returns the process exit code: 0 after a clean end (window closed, time up,
// SIGINT/SIGTERM, the host ended the match), 1 when the session could not start or a
// joining device never reached the host.
int RunGame(const AppOptions& options);

}  // namespace velquor::app
