/*
 * Answers questions about a hit or contact by forwarding to its collider; a RaycastHit may hold no
 * collider and then yields null.
 */
#include "platform/physics/PhysicsTypes.hpp"

#include "platform/physics/Collider.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/runtime/GameObject.hpp"

namespace vq {

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

// other is followed without a check, so it must be set first, as Deliver does.
GameObject& Collision::gameObject() const { return other->gameObject(); }
Rigidbody* Collision::rigidbody() const { return other->attachedRigidbody(); }
const std::string& Collision::tag() const { return other->tag(); }
bool Collision::CompareTag(std::string_view tag) const { return other->CompareTag(tag); }

}  // namespace vq
