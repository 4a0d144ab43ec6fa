#pragma once
// What one run of the game does, worked out from the command line before anything
// starts: whether it joins (and where), whether a player at a window starts at the
// menu, and the sticks the flags hold. Options that cannot make a run are refused
// here, with the line to print and the exit status.
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "platform/net/NetworkTypes.hpp"

namespace velquor::app {

struct AppOptions;

struct RunConfig {
  // --join: the host to reach (its port from the address, else --port).
  std::optional<vq::NetAddress> hostAddress;
  bool joining() const { return hostAddress.has_value(); }
  // A player at a window with no session asked for starts at the logo and the menu;
  // --host, --join, --bots, --local (and headless runs, where nobody could use a menu)
  // go straight into a match.
  bool throughMenu = false;
  // The players the hosted match is for: --host N, else the seats and bots of this
  // process.
  int hostPlayers = 1;
  // --drive X,Y and --aim X,Y (unit length at most), --aim nearest.
  std::optional<glm::vec2> drive;
  std::optional<glm::vec2> aim;
  bool aimNearest = false;

  // Set when the options make no run: the line for stderr and the exit status.
  std::string refusal;
  int refusalStatus = 0;
  bool refused() const { return refusalStatus != 0; }

  static RunConfig From(const AppOptions& options);
};

// "X,Y" as a stick position, shortened to unit length; nothing for anything else.
std::optional<glm::vec2> ParseStick(const std::string& text);

}  // namespace velquor::app
