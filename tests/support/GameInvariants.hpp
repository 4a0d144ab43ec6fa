/*
 * Offers two independent looks at a device: BrokenInvariant walks its components and stops at the
 * first value out of range, while StateHash folds the replicated state into one number. Comparing
 * two hashes tells whether that state differs, but not where. The hash depends on the order in
 * which objects and behaviours are found, so equal state visited in another order gives another
 * number.
 */
#pragma once
// What must hold on every device of a match whatever arrives over the network, and a
// hash of every networked object's replicated state, for the fuzz targets and the
// hostile-input tests.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/GameState.hpp"
#include "core/SyncTransform.hpp"
#include "enemies/EnemyAI.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/PlayerStats.hpp"
#include "vehicle/Shoot.hpp"

namespace vqtest {

// The limit applies to each axis and is itself allowed: with 100, the point (100, -100, 100)
// passes.
inline bool FiniteWithin(const glm::vec3& p, float limit) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(p[i]) || std::fabs(p[i]) > limit) return false;
  return true;
}

// The first broken rule on `device`, or "" when every rule holds.
inline std::string BrokenInvariant(vq::Device& device) {
  for (velquor::SyncTransform* sync : device.FindComponents<velquor::SyncTransform>()) {
    const vq::GameObject* target = sync->target.get();
    // The component may move an object other than its own; without a target it moves its own.
    const vq::GameObject& moved = target ? *target : sync->gameObject();
    if (!FiniteWithin(moved.transform().position(), sync->worldLimit))
      return "a pose left the world on " + std::string(device.name());
    // Checked apart from the pose, since the published value can be bad before any object has
    // moved there.
    if (!FiniteWithin(sync->networkPosition.value(), sync->worldLimit))
      return "a published position left the world on " + std::string(device.name());
  }
  for (velquor::EnemyAI* enemy : device.FindComponents<velquor::EnemyAI>()) {
    if (!FiniteWithin(enemy->gameObject().transform().position(), 10000.0f))
      return "an enemy left the world on " + std::string(device.name());
    // Only finiteness is required, so zero or negative health is accepted for an enemy.
    if (!std::isfinite(enemy->health.value())) return "an enemy's health is not finite";
  }
  // Both ends are allowed: a vehicle that is down has 0.
  for (velquor::Health* health : device.FindComponents<velquor::Health>())
    if (health->currentHealth < 0 || health->currentHealth > health->maxHealth)
      return "health outside 0..max on " + std::string(device.name());
  for (velquor::Shoot* shoot : device.FindComponents<velquor::Shoot>())
    if (shoot->currentBullets < 0 || shoot->currentBullets > shoot->maxBullets)
      return "ammunition outside 0..max on " + std::string(device.name());
  for (velquor::PlayerStats* stats : device.FindComponents<velquor::PlayerStats>())
    if (stats->kills.value() < 0 || stats->downs.value() < 0 || stats->revives.value() < 0)
      return "a negative counter on " + std::string(device.name());
  return {};
}

// FNV-1a over the id, and every behaviour's initial-state block, of each networked
// object `counts` picks (all of them when unset).
inline std::uint64_t StateHash(vq::Device& device, const std::function<bool(vq::NetworkIdentity&)>& counts = {}) {
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // XOR comes before the multiplication, which wraps modulo 2^64, so the order of the bytes
    // matters as well as their values.
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  vq::NetWriter block;
  std::vector<vq::NetworkBehaviour*> behaviours;
  for (vq::NetworkIdentity* identity : device.FindComponents<vq::NetworkIdentity>()) {
    const std::uint32_t id = identity->netId();
    // Objects with id 0 are skipped before the filter is asked, so counts never sees them.
    if (id == 0 || (counts && !counts(*identity))) continue;
    // With the id mixed in, the same state under another id changes the hash.
    mix(&id, sizeof id);
    behaviours.clear();
    identity->gameObject().GetComponents(behaviours);
    for (vq::NetworkBehaviour* behaviour : behaviours) {
      // The writer is reused, so without this the previous behaviour's bytes would be hashed
      // again.
      block.Clear();
      behaviour->Serialize(block, true);
      mix(block.bytes().data(), block.bytes().size());
    }
  }
  return hash;
}

}  // namespace vqtest
