#include "BotDriver.hpp"

#include <cmath>
#include <limits>

#include "core/PlayerList.hpp"
#include "enemies/EnemyAI.hpp"
#include "platform/nav/NavWorld.hpp"
#include "platform/runtime/Device.hpp"
#include "powerups/PowerUps.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Joystick.hpp"
#include "vehicle/JoystickInstance.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor::app {

namespace {

constexpr float kTwoPi = 6.2831853f;
// A path corner this close counts as reached.
constexpr float kWaypointReached = 0.75f;

glm::vec2 Ground(const glm::vec3& at) { return {at.x, at.z}; }

glm::vec2 UnitOrZero(glm::vec2 v) {
  const float length = glm::length(v);
  return length > 1e-4f ? v / length : glm::vec2(0.0f);
}

// The nearest of `points` to `from`, with its distance.
std::optional<std::pair<glm::vec2, float>> Nearest(const std::vector<glm::vec2>& points, glm::vec2 from) {
  std::optional<std::pair<glm::vec2, float>> best;
  for (const glm::vec2& p : points) {
    const float d = glm::distance(p, from);
    if (!best || d < best->second) best = std::make_pair(p, d);
  }
  return best;
}

}  // namespace

BotDriver::BotDriver(std::uint32_t seed) : random_(seed) { circleSign_ = random_.Range(0, 2) == 0 ? -1.0f : 1.0f; }

glm::vec2 BotDriver::Wander(double time) {
  if (time >= nextTurn_) {
    const float angle = random_.Range(0.0f, kTwoPi);
    heading_ = glm::vec2(std::sin(angle), std::cos(angle));
    nextTurn_ = time + random_.Range(1.0f, 3.0f);
    // Now and then the bot changes its circling direction, so bots don't lock into
    // one orbit together.
    if (random_.Range(0, 4) == 0) circleSign_ = -circleSign_;
  }
  return heading_;
}

glm::vec2 BotDriver::Towards(const BotView& view, glm::vec2 destination) const {
  const glm::vec2 via = view.waypoint ? view.waypoint(*view.self, destination) : destination;
  return UnitOrZero(via - *view.self);
}

void BotDriver::WatchForStuck(glm::vec2 self, double time) {
  if (time < nextSample_) return;
  if (sampled_ && pushing_ && time >= unstickUntil_ && glm::distance(self, lastSample_) < kStuckDistance) {
    const float angle = random_.Range(0.0f, kTwoPi);
    unstickHeading_ = glm::vec2(std::sin(angle), std::cos(angle));
    unstickUntil_ = time + kUnstickSeconds;
  }
  lastSample_ = self;
  sampled_ = true;
  nextSample_ = time + kStuckSeconds;
}

BotSticks BotDriver::Steer(const BotView& view, double time) {
  BotSticks out = Choose(view, time);
  pushing_ = out.move != glm::vec2(0.0f);
  if (view.self && !view.selfDown) {
    WatchForStuck(*view.self, time);
    if (pushing_ && time < unstickUntil_) out.move = unstickHeading_;
  }
  return out;
}

BotSticks BotDriver::Choose(const BotView& view, double time) {
  BotSticks out;
  const glm::vec2 wander = Wander(time);
  if (!view.self || view.selfDown) return out;  // a downed vehicle neither drives nor fires
  const glm::vec2 self = *view.self;

  const auto enemy = Nearest(view.enemies, self);
  if (enemy) {
    out.aim = UnitOrZero(enemy->first - self);
    out.fire = out.aim != glm::vec2(0.0f);
  }

  // Enemies within the safe distance push the bot away, the closest hardest.
  glm::vec2 away(0.0f);
  for (const glm::vec2& e : view.enemies) {
    const float d = glm::distance(e, self);
    if (d < kSafeDistance && d > 1e-4f) away += (self - e) / d * (kSafeDistance - d) / kSafeDistance;
  }
  // Walls: the further out past the comfortable ring, the stronger the pull inwards.
  const float fromCentre = glm::length(self);
  const glm::vec2 inwards =
      fromCentre > kArenaComfort ? -self / fromCentre * ((fromCentre - kArenaComfort) / 4.0f) : glm::vec2(0.0f);

  if (const auto mate = Nearest(view.downedTeammates, self)) {
    // Reviving beats everything: drive to the teammate and hold inside the zone,
    // shooting whatever comes.
    if (mate->second > kReviveHoldDistance) out.move = Towards(view, mate->first);
    return out;
  }
  if (view.outOfAmmunition) {
    out.fire = false;
    if (const auto pickup = Nearest(view.pickups, self)) out.move = Towards(view, pickup->first);
    return out;
  }
  if (glm::length(away) > 0.0f) {
    // Flee, sliding sideways so the bot doesn't back into a corner.
    const glm::vec2 side(away.y * circleSign_, -away.x * circleSign_);
    out.move = UnitOrZero(UnitOrZero(away) * 1.0f + UnitOrZero(side) * 0.5f + inwards);
    return out;
  }
  if (const auto pickup = Nearest(view.pickups, self); pickup && pickup->second < kPickupReach) {
    // Only when the way there stays clear of the safe distance of the nearest enemy.
    const bool clear = !enemy || glm::distance(enemy->first, pickup->first) > kSafeDistance;
    if (clear) {
      out.move = Towards(view, pickup->first);
      return out;
    }
  }
  if (enemy) {
    // Circle the nearest enemy, pulled back to the circling distance.
    const glm::vec2 radial = UnitOrZero(self - enemy->first);
    const glm::vec2 tangent(radial.y * circleSign_, -radial.x * circleSign_);
    const float correction = (kCircleDistance - enemy->second) / kCircleDistance;
    out.move = UnitOrZero(tangent + radial * correction * 2.0f + inwards);
    return out;
  }
  out.move = UnitOrZero(wander + inwards);
  return out;
}

BotView ViewOf(vq::Device& device) {
  BotView view;
  const Player* me = Player::Instance().get();
  if (me) {
    view.self = Ground(me->transform().position());
    const Health* health = me->health.get();
    view.selfDown = health && health->isDead.value();
    const Shoot* gun = Shoot::Instance().get();
    view.outOfAmmunition = gun && gun->currentBullets <= 0;
  }
  const vq::NavWorld* nav = &device.Get<vq::NavWorld>();
  view.waypoint = [nav](glm::vec2 from, glm::vec2 to) {
    std::vector<glm::vec3> corners;
    if (!nav->built() || !nav->FindPath({from.x, 0.0f, from.y}, {to.x, 0.0f, to.y}, corners)) return to;
    // The first corner that is not where the vehicle already stands.
    for (const glm::vec3& c : corners)
      if (glm::distance(Ground(c), from) > kWaypointReached) return Ground(c);
    return to;
  };
  device.VisitComponents<EnemyAI>([&](EnemyAI& enemy) {
    if (enemy.health.value() > 0.0f) view.enemies.push_back(Ground(enemy.transform().position()));
    return true;
  });
  if (const PlayerList* roster = PlayerList::Instance().get()) {
    for (const auto& ref : roster->players) {
      const Player* p = ref.get();
      if (!p || p == me) continue;
      const Health* health = p->health.get();
      if (health && health->isDead.value()) view.downedTeammates.push_back(Ground(p->transform().position()));
    }
  }
  device.VisitComponents<PowerUps>([&](PowerUps& pickup) {
    if (pickup.isAvailable.value() && pickup.gameObject().activeInHierarchy())
      view.pickups.push_back(Ground(pickup.transform().position()));
    return true;
  });
  return view;
}

void HoldSticks(vq::Device&, const BotSticks& sticks) {
  JoystickInstance* holder = JoystickInstance::Instance().get();
  if (!holder) return;
  if (Joystick* stick = holder->leftJoystick.get()) stick->inputVector = sticks.move;
  if (Joystick* stick = holder->rightJoystick.get()) stick->inputVector = sticks.aim;
  holder->isShootingPress = sticks.fire;
}

}  // namespace velquor::app
