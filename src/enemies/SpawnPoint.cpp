#include "enemies/SpawnPoint.hpp"

#include "platform/physics/PhysicsWorld.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

void SpawnPoint::Update() {
  isAvailable = !device().Get<vq::PhysicsWorld>().CheckSphere(transform().position(), kCheckRadius, layerMask);
}

}  // namespace velquor
