#pragma once
// Small value types shared by bodies, colliders and queries.
#include <glm/glm.hpp>

#include <cstdint>

namespace vq {

class Collider;
class Rigidbody;
class GameObject;

// A set of physics layers (bit n = layer n, layers 0..31).
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
inline constexpr int kLayerCount = 32;
constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < kLayerCount ? (1u << layer) : 0u; }

// Whether a query sees trigger colliders: as the world's setting says, never, or always.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

// How a force is applied to a body.
enum class ForceMode {
  Force,           // continuous: scaled by the step and divided by the mass (N)
  Acceleration,    // continuous, mass ignored
  Impulse,         // instant change of momentum: velocity changes by impulse / mass at once
  VelocityChange,  // instant change of velocity, mass ignored
};

enum class CollisionDetectionMode {
  Discrete,    // positions tested once per step
  Continuous,  // swept between steps, so fast small bodies do not tunnel
};

// Axes a body may not move along or turn about (bit flags).
enum RigidbodyConstraints : std::uint32_t {
  kConstraintsNone = 0,
  kFreezePositionX = 1u << 0,
  kFreezePositionY = 1u << 1,
  kFreezePositionZ = 1u << 2,
  kFreezeRotationX = 1u << 3,
  kFreezeRotationY = 1u << 4,
  kFreezeRotationZ = 1u << 5,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

// One hit of a ray or line query. `collider` is valid for the current frame only:
// keep a Ref<Collider> to hold on to it.
struct RaycastHit {
  Collider* collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;

  GameObject* gameObject() const;
  Rigidbody* rigidbody() const;
};

// A ray for queries: origin and unit direction.
struct PhysicsRay {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

}  // namespace vq
