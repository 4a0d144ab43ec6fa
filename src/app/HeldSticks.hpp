#pragma once
// The local vehicle's sticks as the command line holds them each frame: --drive X,Y
// the driving stick, --aim X,Y (or --aim nearest, at the nearest living enemy) the
// aiming stick, --fire the fire flag; or, with --bot, a bot (seeded by --seed) at
// both sticks and the trigger, and the other flags give way to it. Two processes can
// so be watched driving each other's vehicles, and a few bot processes make a lively
// match to test against.
#include <optional>

#include "BotDriver.hpp"

namespace vq {
class Device;
}

namespace velquor::app {

struct AppOptions;
struct RunConfig;

class HeldSticks {
 public:
  HeldSticks(const AppOptions& options, const RunConfig& config);
  // Holds the sticks of the device's local vehicle for this frame.
  void Apply(vq::Device& device);

 private:
  std::optional<glm::vec2> drive_;
  std::optional<glm::vec2> aim_;
  bool aimNearest_ = false;
  bool fire_ = false;
  std::optional<BotDriver> bot_;
};

}  // namespace velquor::app
