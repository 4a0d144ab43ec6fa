/*
 * Walks the device's EnemyAI components afresh on each call, either to count the living ones or to
 * turn the nearest one's position into a unit aiming stick.
 */
#include "EnemyAim.hpp"

#include <limits>

#include "enemies/EnemyAI.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/Player.hpp"

namespace velquor::app {

namespace {
bool Living(const EnemyAI& enemy) { return enemy.health.value() > 0.0f; }
}  // namespace

int LivingEnemies(vq::Device& device) {
  int count = 0;
  device.VisitComponents<EnemyAI>([&](EnemyAI& enemy) {
    count += Living(enemy) ? 1 : 0;
    return true;
  });
  return count;
}

std::optional<glm::vec2> AimAtNearestEnemy(vq::Device& device) {
  const Player* vehicle = Player::Instance().get();
  if (!vehicle) return std::nullopt;
  const glm::vec3 from = vehicle->transform().position();
  float best = std::numeric_limits<float>::infinity();
  std::optional<glm::vec3> target;
  device.VisitComponents<EnemyAI>([&](EnemyAI& enemy) {
    if (!Living(enemy)) return true;
    const glm::vec3 at = enemy.transform().position();
    // Squared distances rank like real ones; on a tie the strict comparison keeps the enemy
    // visited first.
    const float d = vq::SqrDistance(at, from);
    if (d < best) {
      best = d;
      target = at;
    }
    return true;
  });
  if (!target) return std::nullopt;
  const glm::vec2 towards(target->x - from.x, target->z - from.z);
  // A zero offset has no direction and would normalize to NaN. An offset of (3, 4) becomes (0.6,
  // 0.8).
  if (vq::SqrLength(towards) <= 0.0f) return std::nullopt;
  return glm::normalize(towards);
}

}  // namespace velquor::app
