#pragma once
// What a component learns about a contact with a solid collider: the other collider,
// its object and body, the contact points and the relative velocity.
#include <glm/glm.hpp>

#include <array>
#include <string>

#include "platform/physics/PhysicsTypes.hpp"

namespace vq {

struct ContactPoint {
  glm::vec3 point{0.0f};
  // Points from the other collider towards this one.
  glm::vec3 normal{0.0f};
  float separation = 0.0f;  // negative while penetrating
};

struct Collision {
  static constexpr int kMaxContacts = 4;

  // The other side of the contact (valid during the callback only).
  Collider& collider() const { return *other; }
  GameObject& gameObject() const;
  Rigidbody* rigidbody() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // Velocity of this side minus the other's, at the step.
  glm::vec3 relativeVelocity{0.0f};
  int contactCount = 0;  // 0 for an exit
  std::array<ContactPoint, kMaxContacts> contacts{};

  Collider* other = nullptr;
};

}  // namespace vq
