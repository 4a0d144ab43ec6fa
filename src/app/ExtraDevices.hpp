#pragma once
// The devices a run adds beside its own: bots that fill a host's empty slots
// (BotClients) and the other seats of a split screen (LocalSeats). The policy:
//   - `--bots K` and `--local K` join as soon as the host is up; when they cannot,
//     the run fails;
//   - a window's menu may ask for them instead ("Same screen", "fill with bots" on the
//     create screen): once the menu's host is up with room for others, the seats take
//     every other slot, else the bots do; seats that cannot join are reported and the
//     match goes on without them;
//   - both leave with the host's session, and the menu may ask again for the next.
#include <optional>

#include "BotClients.hpp"
#include "LocalSeats.hpp"

namespace vq {
class NetworkManager;
}

namespace velquor::app {

struct AppOptions;
struct RunConfig;
class WindowedRunner;

class ExtraDevices {
 public:
  ExtraDevices(const AppOptions& options, const RunConfig& config);
  ExtraDevices(const ExtraDevices&) = delete;
  ExtraDevices& operator=(const ExtraDevices&) = delete;

  // --bots K: the bots join the host. False (with a line on stderr) when one cannot.
  bool JoinAskedBots();
  // --local K: the seats join the host and take their views in the window.
  bool JoinAskedSeats(WindowedRunner& window);
  // Once a frame at a window: the menu's choices, and the seats and the menu's bots
  // leaving with the session.
  void FollowSession(WindowedRunner& window, const vq::NetworkManager& net);
  // One frame of every bot's device.
  void StepBots(float unscaledDelta);
  // The seats leave the window before it closes.
  void LeaveWindow(WindowedRunner& window);

 private:
  bool JoinSeats(WindowedRunner& window, int seats);

  const AppOptions& options_;
  bool throughMenu_;
  std::optional<BotClients> bots_;
  std::optional<LocalSeats> seats_;
  // The menu's seats were tried for this hosted session (joined or not).
  bool seatsTried_ = false;
};

}  // namespace velquor::app
