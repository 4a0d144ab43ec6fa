#pragma once
// Bullet shapes of the colliders (internal to the physics module).
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include <memory>

namespace vq {

class Collider;

// The collider's shape at the given scale (the world owns the result).
std::unique_ptr<btCollisionShape> CreateColliderShape(const Collider& collider, const glm::vec3& scale);

}  // namespace vq
