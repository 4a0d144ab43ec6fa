#pragma once
// A bot for the local player's sticks. It sees what a player sees on the device (its
// vehicle, the living enemies, downed teammates, pickups lying in the arena) and moves
// the driving stick, the aiming stick and the fire flag, exactly as a player's thumbs
// would, so every rule of the game applies to it unchanged.
//
// What it does, in order of importance: a teammate down nearby is driven to and the
// bot stays inside the revive zone; enemies too close are fled from; a pickup close
// by is fetched when no enemy is in the way; otherwise it circles the nearest enemy at
// a safe distance. It aims at the nearest living enemy and fires while one is alive.
// Out of ammunition it can only kill again after a pickup: it fetches the nearest one,
// enemies or not, and with none lying about it stops running (a bot kiting enemies it
// cannot shoot would keep the round going for ever).
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/runtime/Random.hpp"

namespace vq {
class Device;
}

namespace velquor::app {

// What the bot sees, on the ground plane (x right, y forward).
struct BotView {
  std::optional<glm::vec2> self;  // none without a local vehicle
  bool selfDown = false;
  std::vector<glm::vec2> enemies;  // living enemies
  std::vector<glm::vec2> downedTeammates;
  std::vector<glm::vec2> pickups;  // available pickups
  // The point to head for on the way from the first place to the second, around
  // buildings and stones; the destination itself when unset.
  std::function<glm::vec2(glm::vec2, glm::vec2)> waypoint;
  bool outOfAmmunition = false;
};

// What the bot's thumbs hold.
struct BotSticks {
  glm::vec2 move{0.0f};
  glm::vec2 aim{0.0f};
  bool fire = false;
};

class BotDriver {
 public:
  // Closer enemies than this are fled from; the bot circles at kCircleDistance.
  static constexpr float kSafeDistance = 9.0f;
  static constexpr float kCircleDistance = 13.0f;
  // Inside this distance of a downed teammate the bot holds still (the revive zone
  // counts within about 5.66 units).
  static constexpr float kReviveHoldDistance = 3.5f;
  // Pickups further than this are left lying.
  static constexpr float kPickupReach = 14.0f;
  // Beyond this distance from the centre the bot turns back inwards.
  static constexpr float kArenaComfort = 24.0f;
  // Less than this much progress in kStuckSeconds with the stick pushed is stuck.
  static constexpr float kStuckDistance = 1.0f;
  static constexpr double kStuckSeconds = 1.0;
  static constexpr double kUnstickSeconds = 0.8;

  explicit BotDriver(std::uint32_t seed);

  // The sticks for this frame; `time` is the device's game time, which paces the
  // bot's idle wandering and its choice of circling direction.
  BotSticks Steer(const BotView& view, double time);

 private:
  BotSticks Choose(const BotView& view, double time);
  glm::vec2 Wander(double time);
  glm::vec2 Towards(const BotView& view, glm::vec2 destination) const;
  // A vehicle that barely moved for a while with its stick pushed is stuck against
  // something: it takes a random heading for a moment.
  void WatchForStuck(glm::vec2 self, double time);

  vq::Random random_;
  double nextTurn_ = 0.0;
  glm::vec2 heading_{0.0f};
  float circleSign_ = 1.0f;
  glm::vec2 lastSample_{0.0f};
  double nextSample_ = 0.0;
  bool sampled_ = false;
  bool pushing_ = false;
  double unstickUntil_ = -1.0;
  glm::vec2 unstickHeading_{0.0f};
};

// Reads the bot's view of the current device; its waypoints follow the device's
// navigation mesh.
BotView ViewOf(vq::Device& device);
// Puts the sticks into the device's JoystickInstance (nothing without one).
void HoldSticks(vq::Device& device, const BotSticks& sticks);

}  // namespace velquor::app
