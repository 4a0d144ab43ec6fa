/*
 * Keeps a body's settings and start velocities on the component and passes changes on to its
 * Bullet body once one exists. Setters store the value first, then ask the world to refresh the
 * body, so a change made while unregistered is simply held in the fields. Velocity and force calls
 * skip the refresh and go straight to `body_`, falling back to the stored velocities when it is
 * null. Pose reads go through the world's body slot, or the object's transform when there is none.
 */
#include "platform/physics/Rigidbody.hpp"

#include "BulletConvert.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "PhysicsWorldImpl.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {

// The mass floor keeps the division in AddForce finite: a mass of 0 becomes 1e-4.
Rigidbody::Rigidbody(const BodyDef& def)
    : mass_(def.mass > 1e-4f ? def.mass : 1e-4f),
      drag_(def.drag < 0.0f ? 0.0f : def.drag),
      angularDrag_(def.angularDrag < 0.0f ? 0.0f : def.angularDrag),
      useGravity_(def.useGravity),
      isKinematic_(def.isKinematic),
      detection_(def.detection),
      swept_(def.swept),
      constraints_(def.constraints),
      velocity_(def.isKinematic ? glm::vec3(0.0f) : def.velocity),
      angularVelocity_(def.isKinematic ? glm::vec3(0.0f) : def.angularVelocity) {}

Rigidbody::~Rigidbody() = default;

// Null while unregistered, which is what lets the setters skip the refresh.
PhysicsWorld* Rigidbody::world() const { return registered() ? world_ : nullptr; }

void Rigidbody::OnEnable() { device().Get<PhysicsWorld>().RegisterBody(*this); }

void Rigidbody::OnDisable() {
  if (PhysicsWorld* w = device().Find<PhysicsWorld>()) w->UnregisterBody(*this);
}

void Rigidbody::SetMass(float mass) {
  const float m = mass > 1e-4f ? mass : 1e-4f;
  // Compared after clamping, so setting 0 on a body already at 1e-4 costs no refresh.
  if (m == mass_) return;
  mass_ = m;
  if (PhysicsWorld* w = world()) w->RefreshBody(*this);
}

void Rigidbody::SetUseGravity(bool useGravity) {
  if (useGravity == useGravity_) return;
  useGravity_ = useGravity;
  if (PhysicsWorld* w = world()) w->RefreshBody(*this);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  // Cleared before the refresh, so the world never sees a kinematic body with leftover stored
  // velocities.
  if (kinematic) velocity_ = angularVelocity_ = glm::vec3(0.0f);
  if (PhysicsWorld* w = world()) w->RefreshBody(*this);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
  if (mode == detection_) return;
  detection_ = mode;
  if (PhysicsWorld* w = world()) w->RefreshBody(*this);
}

void Rigidbody::SetSwept(bool swept) {
  if (swept == swept_) return;
  swept_ = swept;
  if (PhysicsWorld* w = world()) w->RefreshBody(*this);
}

void Rigidbody::SetConstraints(std::uint32_t constraints) {
  if (constraints == constraints_) return;
  constraints_ = constraints;
  if (PhysicsWorld* w = world()) w->RefreshBody(*this);
}

glm::vec3 Rigidbody::velocity() const {
  // The step changes the velocity on the Bullet body, so that value wins over the stored one.
  if (btRigidBody* b = body_) return ToGlm(b->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
  if (isKinematic_) return;
  velocity_ = velocity;
  // The factor scales each axis: (3, 4, 0) with factor (1, 0, 1) sets (3, 0, 0), while `velocity_`
  // keeps the full request.
  if (btRigidBody* b = body_) b->setLinearVelocity(ToBt(velocity) * b->getLinearFactor());
}

glm::vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = body_) return ToGlm(b->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
  if (isKinematic_) return;
  angularVelocity_ = velocity;
  if (btRigidBody* b = body_) b->setAngularVelocity(ToBt(velocity) * b->getAngularFactor());
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (isKinematic_) return;
  btRigidBody* b = body_;
  if (!b) {
    // Not simulated yet: only instant changes can be kept.
    if (mode == ForceMode::Impulse) velocity_ += force / mass_;
    if (mode == ForceMode::VelocityChange) velocity_ += force;
    return;
  }
  // Forces gather until the next step, while the other two modes change the velocity at once. With
  // mass 2 and a step of 0.02, an input of 10 adds 0.1 as Force, 0.2 as Acceleration, 5 as Impulse
  // and 10 as VelocityChange.
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(ToBt(force));
      break;
    case ForceMode::Acceleration:
      b->applyCentralForce(ToBt(force * mass_));
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(ToBt(force));
      break;
    case ForceMode::VelocityChange:
      // Bullet applies the linear factor itself for forces and impulses but not when a velocity is
      // set, so it is multiplied in here.
      b->setLinearVelocity(b->getLinearVelocity() + ToBt(force) * b->getLinearFactor());
      break;
  }
}

glm::vec3 Rigidbody::position() const {
  PhysicsWorld* w = world();
  if (const PhysicsWorldImpl::BodySlot* b = w ? PhysicsWorldImpl::Of(*w).bodies.Find(slot_) : nullptr) {
    glm::vec3 p;
    glm::quat q;
    // Bullet's transform may include the slot's `shapeOffset`; this takes it back out to give the
    // object's own origin.
    PhysicsWorldImpl::ObjectPose(*b, p, q);
    return p;
  }
  return transform().position();
}

glm::quat Rigidbody::rotation() const {
  PhysicsWorld* w = world();
  if (const PhysicsWorldImpl::BodySlot* b = w ? PhysicsWorldImpl::Of(*w).bodies.Find(slot_) : nullptr) {
    glm::vec3 p;
    glm::quat q;
    PhysicsWorldImpl::ObjectPose(*b, p, q);
    return q;
  }
  return transform().rotation();
}

}  // namespace vq
