#pragma once
// Everything a Rigidbody is made with, each member at the engine's default: fill in
// what differs and create the body with it,
//   object.AddComponent<vq::Rigidbody>(kStoneBody);
// Out-of-range values are clamped as the setters clamp them (mass to at least 1e-4,
// drags to at least 0).
#include <glm/glm.hpp>

#include <cstdint>

#include "platform/physics/PhysicsTypes.hpp"

namespace vq {

struct BodyDef {
  float mass = 1.0f;
  // Linear drag: each step the velocity is multiplied by max(0, 1 - drag * step).
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  CollisionDetectionMode detection = CollisionDetectionMode::Discrete;
  // A light body the world moves itself by casting its shape (see Rigidbody::swept).
  bool swept = false;
  std::uint32_t constraints = kConstraintsNone;  // RigidbodyConstraints flags
  // The body's velocity when it wakes (ignored for a kinematic body).
  glm::vec3 velocity{0.0f};
  glm::vec3 angularVelocity{0.0f};
};

}  // namespace vq
