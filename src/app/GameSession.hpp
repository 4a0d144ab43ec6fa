#pragma once
// One run of the game on this machine: a device with the game's content and sessions
// over ENet, played in a window or, with `--headless` or no display, stepped on a
// fixed frame time in real time. A window with no session flags starts at the logo and
// the menu, where the player starts matches; `--host N` hosts a match of N players
// (1: single player), `--join ADDRESS[:PORT]` or `velquor://host:port` joins one, and
// a run without a window (where no menu can be used) is a single-player match.
// Either way a status line is printed once a second. A headless run plays round after
// round (`--rounds N` stops after N): each round's end is printed, Home is pressed by
// itself, and the next round is a new session.
#include "AppOptions.hpp"

namespace velquor::app {

// Returns the process exit code: 0 after a clean end (window closed, time up,
// SIGINT/SIGTERM, the rounds asked for played, the host ended the match), 1 when the
// session could not start, a joining device never reached the host, or the next of the
// rounds asked for never started.
int RunGame(const AppOptions& options);

}  // namespace velquor::app
