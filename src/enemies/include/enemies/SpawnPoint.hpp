#pragma once
// A place in the arena where an enemy may rise. Every frame it asks the physics world
// whether anything of its blocking layers stands within the check radius.
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/runtime/Component.hpp"

namespace velquor {

class SpawnPoint : public vq::Component {
 public:
  static constexpr float kCheckRadius = 2.0f;

  // Scene setting: the layers whose colliders block the point.
  vq::LayerMask layerMask = 0;
  bool isAvailable = false;

  void Update() override;
};

}  // namespace velquor
