#pragma once
// One device's physics world (on Bullet). Get it with device.Get<PhysicsWorld>(): it
// registers itself with the device and steps at each fixed step, after the
// behaviours' FixedUpdate:
//   1. poses moved by game code are pushed into the simulation (teleports), kinematic
//      bodies and triggers follow their transforms, drag is applied;
//   2. one Bullet step of exactly the fixed step length;
//   3. dynamic bodies write their poses back to their transforms, then swept bodies
//      (Rigidbody::swept) are moved by casting their shapes against the world as the
//      step left it, in body order;
//   4. contacts and trigger overlaps found in the step are compared with the previous
//      step's and delivered to the components of both objects: collision enter / stay
//      / exit and trigger enter / stay / exit, in a fixed order.
// Disabling or destroying a collider (or its body) ends its contacts at once with the
// exit callbacks.
//
// Layers: each collider's layer is its object's layer; two colliders meet only when
// the layer collision matrix lets their layers meet. Pairs that never report anything
// are skipped: two static colliders, two kinematic bodies, a static and a kinematic
// solid, a body and its own colliders. A trigger needs a Rigidbody (kinematic or
// dynamic) on at least one side.
//
// Same inputs, same results: a world built and stepped in the same order gives
// bit-identical poses. Steady-state steps do not allocate (pair lists and query
// buffers keep their capacity).
#include <glm/glm.hpp>

#include <memory>
#include <vector>

#include "platform/physics/PhysicsTypes.hpp"
#include "platform/runtime/DeviceSystem.hpp"
#include "platform/runtime/SlotPool.hpp"

namespace vq {

class Device;
struct PhysicsWorldImpl;

class PhysicsWorld : public DeviceSystem {
 public:
  explicit PhysicsWorld(Device& device);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Device& device() const { return device_; }

  // Layer collision matrix (symmetric); every pair of layers collides by default.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const;

  // Whether queries see triggers when they leave it to the world (default true).
  void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

  // --- Queries (between steps; results reflect the last step and later teleports).
  // First collider hit along the ray within `maxDistance`.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance = 1e30f,
               LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Any ray type with `origin` and `direction` (the renderer's camera ray, PhysicsRay).
  template <class RayT>
  bool Raycast(const RayT& ray, RaycastHit& hit, float maxDistance = 1e30f, LayerMask mask = kAllLayers,
               QueryTriggers triggers = QueryTriggers::UseGlobal) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, triggers);
  }
  // First collider hit on the segment from `start` to `end`.
  bool Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit, LayerMask mask = kAllLayers,
                QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Whether any collider of the layers overlaps the sphere.
  bool CheckSphere(const glm::vec3& center, float radius, LayerMask mask = kAllLayers,
                   QueryTriggers triggers = QueryTriggers::UseGlobal);
  // The colliders overlapping the sphere, in registration order, into `results`
  // (cleared first; its capacity is reused). Pointers are valid for this frame.
  int OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& results, LayerMask mask = kAllLayers,
                    QueryTriggers triggers = QueryTriggers::UseGlobal);

  // A ray from a camera through a screen point, from the camera's view-projection
  // matrix (OpenGL clip depth -1..1) and viewport size in pixels; the point is in
  // pixels with the origin at the bottom-left. No window needed.
  static PhysicsRay ScreenPointToRay(const glm::mat4& viewProjection, const glm::vec2& viewportSize,
                                     const glm::vec2& screenPoint);
  bool ScreenPointRaycast(const glm::mat4& viewProjection, const glm::vec2& viewportSize, const glm::vec2& screenPoint,
                          RaycastHit& hit, float maxDistance = 1e30f, LayerMask mask = kAllLayers,
                          QueryTriggers triggers = QueryTriggers::UseGlobal);

  // World-space triangles of every enabled, solid, static collider on the layers of
  // the device (for building a navigation mesh). Works during scene building, before
  // the colliders wake.
  static void CollectStaticTriangles(Device& device, std::vector<glm::vec3>& vertices, std::vector<int>& indices,
                                     LayerMask mask = kAllLayers);

  // Steps the world by `step` seconds and delivers the callbacks (the device calls it
  // at each fixed step; tests may call it directly).
  void FixedStep(float step) override;
  FrameSection frameSection() const override { return FrameSection::Physics; }

  // Counts for tests and benchmarks.
  int colliderCount() const;
  int bodyCount() const;
  int contactPairCount() const;

 private:
  // The Bullet side lives in the module's private header (PhysicsWorldImpl.hpp).
  friend struct PhysicsWorldImpl;
  friend class Collider;
  friend class Rigidbody;
  using Impl = PhysicsWorldImpl;

  // Registration, by Collider and Rigidbody as they wake and sleep.
  SlotId RegisterCollider(Collider& collider);
  void UnregisterCollider(Collider& collider);
  void RefreshCollider(Collider& collider);
  SlotId RegisterBody(Rigidbody& body);
  void UnregisterBody(Rigidbody& body);
  void RefreshBody(Rigidbody& body);

  Device& device_;
  std::unique_ptr<Impl> impl_;
  glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
  LayerMask masks_[kLayerCount];
  bool queriesHitTriggers_ = true;
};

}  // namespace vq
