#pragma once
// A simulated body. The colliders on its object (and on children without a body of
// their own) are its shape. A dynamic body moves under gravity, forces and contacts
// and writes its pose back to the object's transform after each physics step; moving
// the transform from game code teleports it. A kinematic body follows its transform
// and pushes dynamic bodies without being pushed.
//
// A swept body is a light body for small fast things that end at, or stop on, what
// they meet (bullets). Bullet's solver never sees it: each step the world moves it
// itself, with its mass, drag, gravity, forces and impulses as for any dynamic body,
// by casting its shape (its first solid collider, which must be a box, sphere or
// capsule) along the step's motion against the layers its layer collides with. It
// ignores trigger colliders (and is never seen by a trigger), other swept bodies and
// the world's queries. At the first solid collider in its way it stops at the contact
// (its velocity is zeroed), both sides get OnCollisionEnter, and a dynamic body it
// hits takes its momentum along the contact normal as an impulse at the contact
// point. Each step it first tests its shape where it rests, so things that move into
// it are met too; while it touches something it does not move (OnCollisionStay) and
// the contact ends (OnCollisionExit) when the other moves off or either side is
// disabled. It never turns. A kinematic swept body follows its transform and meets
// nothing.
//
// A body is made from a BodyDef (BodyDef.hpp: every setting at its default, fill in
// what differs); settings may also be changed before the body wakes (in a template)
// and take effect at once afterwards.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/BodyDef.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/SlotPool.hpp"

namespace vq {

class PhysicsWorld;
struct SimulatedBody;  // the simulation's side of a body, private to the physics module

class Rigidbody : public Component {
 public:
  explicit Rigidbody(const BodyDef& def = {});
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float mass);
  // Linear drag: each step the velocity is multiplied by max(0, 1 - drag * step).
  float drag() const { return drag_; }
  void SetDrag(float drag) { drag_ = drag < 0.0f ? 0.0f : drag; }
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag) { angularDrag_ = drag < 0.0f ? 0.0f : drag; }
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool useGravity);
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  CollisionDetectionMode collisionDetectionMode() const { return detection_; }
  void SetCollisionDetectionMode(CollisionDetectionMode mode);
  std::uint32_t constraints() const { return constraints_; }
  void SetConstraints(std::uint32_t constraints);
  bool swept() const { return swept_; }
  void SetSwept(bool swept);

  // World-space linear velocity (units per second) and angular velocity (radians per
  // second). A kinematic body reports the velocity of its last move.
  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& velocity);
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& velocity);

  // Force: continuous, acts during the next step (scaled by the step, divided by the
  // mass). Impulse: changes the velocity by impulse / mass at once. Ignored while
  // kinematic.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);

  // The body's pose in the simulation (the transform's pose when not registered).
  glm::vec3 position() const;
  glm::quat rotation() const;

  bool registered() const { return slot_.valid(); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world() const;

  float mass_;
  float drag_;
  float angularDrag_;
  bool useGravity_;
  bool isKinematic_;
  CollisionDetectionMode detection_;
  bool swept_;
  std::uint32_t constraints_;
  // Velocity kept while the body is not in the world; forces wait for the next step.
  glm::vec3 velocity_;
  glm::vec3 angularVelocity_;
  SlotId slot_;  // the world's handle for this body
  // The world it is registered with (null when not): every step's forces and velocity
  // reads go through it, so it is kept rather than looked up each time.
  PhysicsWorld* world_ = nullptr;
  // Its simulated body while registered (null when not), kept for the same reason: a
  // bullet's impulse, speed read and clamp each step reach it without a slot look-up.
  SimulatedBody* body_ = nullptr;
};

}  // namespace vq
