#pragma once
// A place in the arena where an enemy may rise: free while nothing of its blocking
// layers stands within the check radius. The check runs where it is read: the host's
// spawner asks its points, nearest first, when it spawns, so a device that never
// spawns (a client) never checks, and a spawn checks only up to the first free point.
// The answer is the physics world as of the last step, as a check every frame would
// read it.
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/runtime/Component.hpp"

namespace velquor {

class SpawnPoint : public vq::Component {
 public:
  static constexpr float kCheckRadius = 2.0f;

  // Scene setting: the layers whose colliders block the point.
  vq::LayerMask layerMask = 0;
  // The last answer of Available().
  bool isAvailable = false;

  // Checks now whether the point is free, and keeps the answer in isAvailable.
  bool Available();
};

}  // namespace velquor
