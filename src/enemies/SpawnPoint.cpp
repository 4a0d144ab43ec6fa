/*
 * Tells whether a spawn point is free, by a physics sphere test around its position.
 */
#include "enemies/SpawnPoint.hpp"

#include "platform/physics/PhysicsWorld.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

bool SpawnPoint::Available() {
  isAvailable = !device().Get<vq::PhysicsWorld>().CheckSphere(transform().position(), kCheckRadius, layerMask);
  return isAvailable;
}

}  // namespace velquor
