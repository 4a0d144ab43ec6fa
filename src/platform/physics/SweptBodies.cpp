// Swept bodies (Rigidbody::swept): light bodies the world moves itself, after Bullet's
// step, by casting their shape along each step's motion.
#include <algorithm>

#include "BulletConvert.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/runtime/GameObject.hpp"
#include "PhysicsWorldImpl.hpp"

namespace vq {

namespace {

// Contacts this close still count as touching, as Bullet keeps its own contacts within
// a margin: a swept body resting where its cast stopped it stays in contact.
constexpr btScalar kTouchDistance = 0.01f;

// What a swept body meets: the solid colliders of the layers its layer collides with,
// none of its own body's.
bool Meets(const btBroadphaseProxy* proxy, LayerMask mask, int bodySlot) {
  if (!(static_cast<LayerMask>(proxy->m_collisionFilterGroup) & mask)) return false;
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (object->getUserIndex2() & kObjectIsTrigger) return false;
  return object->getUserIndex3() != bodySlot;
}

// The nearest solid collider along the cast.
struct SweepHit : btCollisionWorld::ClosestConvexResultCallback {
  SweepHit(const btVector3& from, const btVector3& to, LayerMask m, int body)
      : ClosestConvexResultCallback(from, to), mask(m), bodySlot(body) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return Meets(proxy, mask, bodySlot); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    // Called for each hit nearer than the nearest so far.
    childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
  }
  LayerMask mask;
  int bodySlot;
  int childIndex = -1;
};

// Whether anything a swept body could meet has bounds in a box: most steps a shot flies
// through open air, and this one look at the broadphase says so for both exact tests.
struct AnythingNear : btBroadphaseAabbCallback {
  AnythingNear(LayerMask m, int body) : mask(m), bodySlot(body) {}
  bool process(const btBroadphaseProxy* proxy) override {
    found = found || Meets(proxy, mask, bodySlot);
    return true;
  }
  LayerMask mask;
  int bodySlot;
  bool found = false;
};

// How far the box of that look reaches past the shape's own bounds at both ends of the
// step: past the touching distance and the rounding of Bullet's own box tests, so it
// sees at least what the contact test and the cast see.
constexpr btScalar kNearMargin = 0.05f;

// Every solid collider touching the body's shape where it rests, the deepest point of
// each.
struct Touching : btCollisionWorld::ContactResultCallback {
  Touching(PhysicsWorldImpl& w, LayerMask m, int body) : impl(w), mask(m), bodySlot(body) {
    m_closestDistanceThreshold = kTouchDistance;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return Meets(proxy, mask, bodySlot); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > kTouchDistance) return 0;
    const bool firstIsSelf = w0->getCollisionObject() == &impl.queryObject;
    const btCollisionObject* other = firstIsSelf ? w1->getCollisionObject() : w0->getCollisionObject();
    const int slot = impl.ResolveCollider(other, firstIsSelf ? index1 : index0);
    if (slot < 0) return 0;
    // Bullet's normal points from the second object towards the first.
    const btVector3 normal = firstIsSelf ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    const btVector3 point = (cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f;
    for (PhysicsWorldImpl::Touch& t : impl.touches)
      if (t.slot == slot) {
        if (cp.getDistance() < t.distance) t = {slot, other, point, normal, cp.getDistance()};
        return 0;
      }
    impl.touches.push_back({slot, other, point, normal, cp.getDistance()});
    return 0;
  }
  PhysicsWorldImpl& impl;
  LayerMask mask;
  int bodySlot;
};

btVector3 VelocityOf(const btCollisionObject* object) {
  const btRigidBody* body = btRigidBody::upcast(object);
  return body ? body->getLinearVelocity() : btVector3(0, 0, 0);
}

// A dynamic body the swept body runs into takes its momentum along the normal, as a
// contact without bounce would give it.
void Push(const btRigidBody& self, const btVector3& velocity, const btCollisionObject* other, const btVector3& point,
          const btVector3& normal) {
  btRigidBody* hit = btRigidBody::upcast(const_cast<btCollisionObject*>(other));
  if (!hit || hit->isStaticOrKinematicObject() || !(hit->getInvMass() > 0)) return;
  const btScalar approach = -velocity.dot(normal);
  if (!(approach > 0)) return;
  const btScalar impulse = approach / (self.getInvMass() + hit->getInvMass());
  hit->applyImpulse(-normal * impulse, point - hit->getCenterOfMassPosition());
}

}  // namespace

void PhysicsWorldImpl::MoveSweptBodies(float step) {
  for (int i = 0; i < bodies.size(); ++i)
    if (bodies.IsLive(i) && bodies[i].sweeps) MoveSweptBody(i, step);
}

void PhysicsWorldImpl::MoveSweptBody(int bodySlot, float step) {
  BodySlot& b = bodies[bodySlot];
  const Rigidbody& rb = *b.rigidbody;
  btRigidBody& body = *b.body;
  // What game code did since the last step: a new layer, a move (a teleport), and the
  // drag, as the step does for other bodies before Bullet's.
  const int layer = b.gameObject->layer();
  b.layer = layer < 0 || layer >= kLayerCount ? 0 : layer;
  const Transform& t = b.gameObject->transform();
  const glm::vec3 p = t.position();
  const glm::quat q = t.rotation();
  if (p != b.lastPosition || q != b.lastRotation) {
    body.setWorldTransform(SimulatedPose(b, p, q));
    b.lastPosition = p;
    b.lastRotation = q;
  }
  if (rb.drag() > 0.0f) body.setLinearVelocity(body.getLinearVelocity() * std::max(0.0f, 1.0f - rb.drag() * step));
  // The velocity as Bullet's solver makes it, to the bit: gravity and the step's forces
  // (impulses are in the velocity already).
  body.applyGravity();
  const btVector3 velocity = body.getLinearVelocity() + body.getTotalForce() * body.getInvMass() * step;
  body.setLinearVelocity(velocity);
  body.clearForces();
  const btTransform objectPose = body.getWorldTransform() * b.shapeOffset.inverse();
  btVector3 motion = velocity * step;

  const int shapeSlot = b.castSlot;
  if (const btConvexShape* shape = b.castShape) {
    const btTransform from = objectPose * b.castOffset;
    const LayerMask mask = owner.masks_[b.layer];
    btTransform to = from;
    to.setOrigin(from.getOrigin() + motion);
    if (!AnythingNearPath(*shape, from, to, mask, bodySlot)) {
      Land(b, objectPose, motion);
      return;
    }
    // Where it rests first: what moved into it since the last step.
    touches.clear();
    queryObject.setCollisionShape(const_cast<btConvexShape*>(shape));
    queryObject.setWorldTransform(from);
    Touching touching(*this, mask, bodySlot);
    world.contactTest(&queryObject, touching);
    queryObject.setCollisionShape(&querySphere);
    if (!touches.empty()) {
      for (const Touch& touch : touches) {
        AddSweptContact(shapeSlot, touch.slot, touch.point, touch.normal, touch.distance,
                        velocity - VelocityOf(touch.object));
        Push(body, velocity, touch.object, touch.point, touch.normal);
      }
      body.setLinearVelocity(btVector3(0, 0, 0));
      return;
    }
    if (motion.length2() > 0) {
      SweepHit sweep(from.getOrigin(), to.getOrigin(), mask, bodySlot);
      world.convexSweepTest(shape, from, to, sweep);
      const int hitSlot = sweep.hasHit() ? ResolveCollider(sweep.m_hitCollisionObject, sweep.childIndex) : -1;
      if (hitSlot >= 0) {
        btVector3 normal = sweep.m_hitNormalWorld;
        if (normal.dot(motion) > 0) normal = -normal;  // it faces the body that came
        motion *= sweep.m_closestHitFraction;
        AddSweptContact(shapeSlot, hitSlot, sweep.m_hitPointWorld, normal, 0,
                        velocity - VelocityOf(sweep.m_hitCollisionObject));
        Push(body, velocity, sweep.m_hitCollisionObject, sweep.m_hitPointWorld, normal);
        body.setLinearVelocity(btVector3(0, 0, 0));
      }
    }
  }
  Land(b, objectPose, motion);
}

bool PhysicsWorldImpl::AnythingNearPath(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                                        LayerMask mask, int bodySlot) {
  btVector3 lo, hi, toLo, toHi;
  shape.getAabb(from, lo, hi);
  shape.getAabb(to, toLo, toHi);
  lo.setMin(toLo);
  hi.setMax(toHi);
  const btVector3 margin(kNearMargin, kNearMargin, kNearMargin);
  AnythingNear near(mask, bodySlot);
  broadphase.aabbTest(lo - margin, hi + margin, near);
  return near.found;
}

void PhysicsWorldImpl::Land(BodySlot& b, const btTransform& objectPose, const btVector3& motion) {
  btTransform moved = objectPose;
  moved.setOrigin(objectPose.getOrigin() + motion);
  b.body->setWorldTransform(moved * b.shapeOffset);
  Transform& t = b.gameObject->transform();
  t.SetPosition(ToGlm(moved.getOrigin()));
  b.lastPosition = t.position();
}

void PhysicsWorldImpl::AddSweptContact(int self, int other, const btVector3& point, const btVector3& normal,
                                       btScalar separation, const btVector3& relativeVelocity) {
  // A pair holds a minus b, its normals from b towards a.
  const bool swapped = self > other;
  const float sign = swapped ? -1.0f : 1.0f;
  Pair p;
  p.a = colliders.IdOf(swapped ? other : self);
  p.b = colliders.IdOf(swapped ? self : other);
  p.key = (static_cast<std::uint64_t>(p.a.index) << 32) | static_cast<std::uint32_t>(p.b.index);
  p.relativeVelocity = ToGlm(relativeVelocity) * sign;
  p.contactCount = 1;
  p.contacts[0].point = ToGlm(point);
  p.contacts[0].normal = ToGlm(normal) * sign;
  p.contacts[0].separation = separation;
  next.push_back(p);
}

}  // namespace vq
