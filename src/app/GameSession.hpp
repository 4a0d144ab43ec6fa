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
#include <optional>

#include "AppOptions.hpp"
#include "ExtraDevices.hpp"
#include "HeldSticks.hpp"
#include "RoundCycle.hpp"
#include "RunConfig.hpp"
#include "StatusLine.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {
class NetworkDiscovery;
}

namespace velquor::app {

// Returns the process exit code: 0 after a clean end (window closed, time up,
// SIGINT/SIGTERM, the rounds asked for played, the host ended the match), 1 when the
// session could not start, a joining device never reached the host, or the next of the
// rounds asked for never started; 2 for flags that make no run, 3 when the host
// refused this device.
int RunGame(const AppOptions& options);

class GameSession {
 public:
  GameSession(const AppOptions& options, const RunConfig& config);
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // The run from its session's start to its end; the exit code.
  int Run();

 private:
  // The session's start: host (this device's match, advertised on the LAN when others
  // may join) or join the host asked for.
  bool StartHosting();
  bool StartJoining();
  // In a window: played to its end (with the runner's code), failed before it played
  // (the run's exit code), or no window could open and the run goes on headless.
  struct WindowedEnd {
    enum class How { Played, Failed, NoWindow } how;
    int code = 0;
  };
  WindowedEnd RunWindowed();
  int RunHeadless();
  // The rounds of a run asked for a number of them (see RoundCycle).
  void StartRoundCycle();
  // The last lines of the run and its exit code.
  int ExitStatus(int runnerCode);

  const AppOptions& options_;
  const RunConfig& config_;
  vq::Device device_;
  vq::Device::Scope scope_;
  vq::NetworkManager& net_;
  NetworkDiscovery& discovery_;
  StatusLine status_;
  HeldSticks sticks_;
  ExtraDevices extras_;
  // A headless run plays its rounds one after another.
  std::optional<RoundCycle> rounds_;
  // A joining device: it reached the host once, and its session with it ended.
  bool everConnected_ = false;
  bool sessionEnded_ = false;
};

}  // namespace velquor::app
