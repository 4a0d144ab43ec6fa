#pragma once
// Rounds one after another on a device that nobody plays by hand (a headless run).
// When a round's first frame has run it prints `round started: round N` (the moment a
// script or a benchmark waits for: the match is up). When a round ends it prints the
// round-over report; a few seconds after the round-over
// screen it presses Home, as a player would; once back in the menu, and while more
// rounds are wanted, it starts the next round through `startNextRound` (a host opens a
// fresh session on the same port, a client joins the same address again). A client
// that cannot get back in gives up after a few attempts.
#include <functional>
#include <optional>
#include <string>

#include "platform/runtime/Ref.hpp"

namespace vq {
class Device;
}
namespace velquor {
class DeathMenu;
}

namespace velquor::app {

class RoundCycle {
 public:
  static constexpr float kHomeDelaySeconds = 3.0f;
  // Time in the menu before the next round starts, and between a client's attempts.
  static constexpr float kNextRoundDelaySeconds = 1.0f;
  static constexpr int kStartAttempts = 5;

  // `rounds`: how many rounds the run plays; unset, it goes on until stopped. The report
  // goes to `print`. `startNextRound` returns false when the session cannot start.
  RoundCycle(vq::Device& device, std::optional<int> rounds, std::function<void(const std::string&)> print,
             std::function<bool()> startNextRound);

  // Once per frame, after the device's step.
  void Update();
  // The device's session ended. True when that belongs to the cycle (a round is over,
  // or an attempt at the next one failed and another is due), so the run goes on.
  bool SessionEnded();

  int roundsOver() const { return roundsOver_; }
  // Every round asked for is over and the device is back in the menu.
  bool done() const;
  // The next round never started within the attempts.
  bool failed() const { return failed_; }

 private:
  bool InMenuWithoutSession() const;
  void StartNextRound();

  vq::Device& device_;
  std::optional<int> rounds_;
  std::function<void(const std::string&)> print_;
  std::function<bool()> startNextRound_;

  vq::Ref<DeathMenu> reported_;  // the round-over screen whose round was printed
  int gameFrames_ = 0;           // Updates in a row that found the game scene up
  int roundsOver_ = 0;
  std::optional<double> homeAt_;
  bool betweenRounds_ = false;  // the round is over and another is wanted
  std::optional<double> nextRoundAt_;
  bool starting_ = false;  // a start was made and its match has not begun yet
  int attempts_ = 0;
  bool failed_ = false;
};

}  // namespace velquor::app
