/*
 * Mirrors game colliders and rigid bodies into a Bullet world, steps it and turns its contacts
 * into enter, stay and exit callbacks. A solid collider on a body lends its shape to that body,
 * while triggers and static colliders own a collision object. Slot indices stored in Bullet's user
 * indices lead from a contact back to its collider. Each fixed step pushes transforms in,
 * simulates, writes poses back, then compares the contact pairs with those of the step before.
 * Colliders may leave while callbacks run, so their exits are queued and delivered once the
 * outermost operation has finished.
 */
#include "platform/physics/PhysicsWorld.hpp"

#include <algorithm>
#include <cmath>

#include "BulletConvert.hpp"
#include "ColliderShape.hpp"
#include "platform/physics/Collider.hpp"
#include "PhysicsWorldImpl.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {

// Both layer masks must agree before the kind of object is looked at. A kinematic platform against
// a static wall is dropped because neither is dynamic, but if the wall is a trigger the pair
// passes, since the platform is movable.
bool PhysicsPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
  const int fa = a->getUserIndex2();
  const int fb = b->getUserIndex2();
  // User index 3 is the body slot, or -1 without a body. The sign test keeps two bodiless
  // colliders from being taken for parts of one body.
  const int bodyA = a->getUserIndex3();
  if (bodyA >= 0 && bodyA == b->getUserIndex3()) return false;  // a body and its own colliders
  if ((fa | fb) & kObjectIsTrigger) return ((fa | fb) & kObjectMovable) != 0;
  return ((fa | fb) & kObjectDynamic) != 0;
}

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& o)
    : owner(o), dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
  // The filter has to be in place before the first object is inserted, because the broadphase asks
  // it when a pair first overlaps.
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // The step then refreshes bounds of active objects only, which is why PreStep updates a moved
  // static object itself.
  world.setForceUpdateAllAabbs(false);
  // Room for a busy match's contacts, so the first waves do not grow the lists.
  pairs.reserve(1024);
  next.reserve(1024);
  events.reserve(2048);
  pendingExits.reserve(64);
  flushing.reserve(64);
  querySlots.reserve(256);
  touches.reserve(16);
  queryObject.setCollisionShape(&querySphere);
}

// The world holds plain pointers to objects owned by the slots, so they are taken out while both
// still exist.
PhysicsWorldImpl::~PhysicsWorldImpl() {
  bodies.ForEach([&](int, BodySlot& b) {
    if (b.body && b.inWorld) world.removeRigidBody(b.body.get());
  });
  colliders.ForEach([&](int, ColliderSlot& c) {
    if (c.object) world.removeCollisionObject(c.object.get());
  });
}

PhysicsWorld::PhysicsWorld(Device& device) : device_(device), impl_(std::make_unique<Impl>(*this)) {
  // Every layer collides with every other until SetLayerCollision clears a bit.
  for (auto& m : masks_) m = kAllLayers;
  impl_->world.setGravity(ToBt(gravity_));
  device_.AddSystem(*this);
}

PhysicsWorld::~PhysicsWorld() {
  device_.RemoveSystem(*this);
  // Components still registered lose their handles (the device normally destroys its
  // objects before its services, so this is only a safety net).
  impl_->colliders.ForEach([](int, Impl::ColliderSlot& c) { c.collider->slot_ = SlotId{}; });
  // The Bullet bodies are about to be destroyed with the implementation, so the components must
  // not keep pointing at them.
  impl_->bodies.ForEach([](int, Impl::BodySlot& b) {
    b.rigidbody->slot_ = SlotId{};
    b.rigidbody->world_ = nullptr;
    b.rigidbody->body_ = nullptr;
  });
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
  if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) {
    device_.log().Error("Physics layer pair ({}, {}) is out of range 0..31", layerA, layerB);
    return;
  }
  // Both rows are written to keep the matrix symmetric: for layers 3 and 5, bit 5 changes in
  // masks_[3] and bit 3 in masks_[5]. The pair filter needs both sides to agree.
  if (collide) {
    masks_[layerA] |= LayerBit(layerB);
    masks_[layerB] |= LayerBit(layerA);
  } else {
    masks_[layerA] &= ~LayerBit(layerB);
    masks_[layerB] &= ~LayerBit(layerA);
  }
  // Re-insert everything so the broadphase filters pairs by the new matrix.
  impl_->colliders.ForEach([&](int i, Impl::ColliderSlot& c) {
    if (!c.object) return;
    // Bullet stores group and mask in the proxy at insertion, so a changed mask has no effect on
    // an object that stays in the world.
    impl_->world.removeCollisionObject(c.object.get());
    impl_->AddOwnObject(c, i);
  });
  impl_->bodies.ForEach([&](int, Impl::BodySlot& b) {
    if (!b.inWorld) return;
    impl_->RemoveBodyFromWorld(b);
    impl_->AddBodyToWorld(b);
  });
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
  if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return false;
  return (masks_[layerA] & LayerBit(layerB)) != 0;
}

int PhysicsWorld::colliderCount() const { return impl_->colliders.liveCount(); }

int PhysicsWorld::bodyCount() const { return impl_->bodies.liveCount(); }

int PhysicsWorld::contactPairCount() const { return static_cast<int>(impl_->pairs.size()); }

// ---------------------------------------------------------------- registration

namespace {

// Layers index masks_ and select a bit, so a value such as -1 or 40 is treated as layer 0.
int ClampLayer(int layer) { return layer < 0 || layer >= kLayerCount ? 0 : layer; }

}  // namespace

// Walks from the collider's own object towards the root, so the nearest usable body wins. A body
// being unregistered may still look enabled, hence the test against leavingBody.
Rigidbody* PhysicsWorldImpl::FindBodyFor(const Collider& collider) const {
  for (const Transform* t = &collider.gameObject().transform(); t; t = t->parent()) {
    Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
    if (rb && rb != leavingBody && rb->enabled() && rb->gameObject().activeInHierarchy()) return rb;
  }
  return nullptr;
}

// Inserts the collision object of a trigger or a static collider. It must not be in the world at
// that point, and its shape and transform must be set, since insertion computes bounds from them.
void PhysicsWorldImpl::AddOwnObject(ColliderSlot& slot, int index) {
  int flags = slot.trigger ? kObjectIsTrigger : 0;
  if (slot.body >= 0) flags |= kObjectMovable;
  btCollisionObject& o = *slot.object;
  o.setUserIndex(index);
  // kObjectIsBody is absent here, which tells ResolveCollider to read the user index as a collider
  // slot rather than a body slot.
  o.setUserIndex2(flags);
  o.setUserIndex3(slot.body);
  int cf = o.getCollisionFlags();
  // Without contact response Bullet still finds the overlap but does not push anything apart.
  // GatherPairs reads the same flag back to recognise triggers.
  cf = slot.trigger ? (cf | btCollisionObject::CF_NO_CONTACT_RESPONSE)
                    : (cf & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // Triggers moved by a body are kinematic objects to Bullet; everything else static.
  cf = slot.body >= 0 ? (cf | btCollisionObject::CF_KINEMATIC_OBJECT) : (cf | btCollisionObject::CF_STATIC_OBJECT);
  o.setCollisionFlags(cf);
  // Static objects sleep: the step leaves their bounds alone (teleports refresh them).
  o.forceActivationState(slot.body >= 0 ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  world.addCollisionObject(&o, static_cast<int>(LayerBit(slot.layer)), static_cast<int>(owner.masks_[slot.layer]));
}

bool PhysicsWorldImpl::Simulated(const BodySlot& b) {
  // A swept body is moved by the world itself (SweptBodies.cpp).
  if (b.rigidbody->swept()) return false;
  // A kinematic body with nothing solid has no use in the simulation, whereas a dynamic one stays
  // in even without colliders so that it can still move and fall.
  return !b.solids.empty() || !b.rigidbody->isKinematic();
}

// Converts the game object's pose to that of the Bullet body, whose origin may sit at the shape's
// centre. With a shapeOffset of (0,1,0), an unrotated object at (5,0,0) puts the body at (5,1,0).
btTransform PhysicsWorldImpl::SimulatedPose(const BodySlot& b, const glm::vec3& p, const glm::quat& q) {
  return ToBt(p, q) * b.shapeOffset;
}

// Undoes SimulatedPose: the body at (5,1,0) with offset (0,1,0) gives the object back at (5,0,0).
void PhysicsWorldImpl::ObjectPose(const BodySlot& b, glm::vec3& p, glm::quat& q) {
  const btTransform w = b.body->getWorldTransform() * b.shapeOffset.inverse();
  p = ToGlm(w.getOrigin());
  q = ToGlm(w.getRotation());
}

// The body must be out of the world when this is called. If it is not to be simulated, inWorld
// stays false and a later removal does nothing.
void PhysicsWorldImpl::AddBodyToWorld(BodySlot& slot) {
  if (!Simulated(slot)) return;
  world.addRigidBody(slot.body.get(), static_cast<int>(LayerBit(slot.layer)),
                     static_cast<int>(owner.masks_[slot.layer]));
  slot.inWorld = true;
}

void PhysicsWorldImpl::RemoveBodyFromWorld(BodySlot& slot) {
  if (slot.inWorld) world.removeRigidBody(slot.body.get());
  slot.inWorld = false;
}

SlotId PhysicsWorld::RegisterCollider(Collider& collider) {
  // Registering twice is harmless and returns the existing handle.
  if (collider.registered()) return collider.slot_;
  Impl& m = *impl_;
  const Transform& t = collider.transform();
  const bool isMesh = collider.kind() == Collider::Kind::Mesh;
  Rigidbody* rb = m.FindBodyFor(collider);
  if (rb && isMesh) {
    device_.log().Warning("Mesh collider on \"{}\" is static: a body cannot carry a triangle mesh",
                          collider.gameObject().name());
    rb = nullptr;
  }
  // The body first: registering it may settle other colliders of the hierarchy.
  int bodySlot = -1;
  // This collider has no slot yet, so the hierarchy pass inside RegisterBody skips it and it is
  // not registered twice.
  if (rb) bodySlot = (rb->registered() ? rb->slot_ : RegisterBody(*rb)).index;
  const SlotId id = m.colliders.Allocate();
  const int index = id.index;
  collider.slot_ = id;
  Impl::ColliderSlot& s = m.colliders[index];
  s.collider = &collider;
  s.gameObject = &collider.gameObject();
  s.trigger = collider.isTrigger();
  s.layer = ClampLayer(collider.gameObject().layer());
  // The shape takes the absolute scale while the centre keeps the sign. With a scale of -2 and a
  // centre of 1 on one axis, the shape is sized by 2 and its centre moves to -2.
  s.shape = CreateColliderShape(collider, glm::abs(t.lossyScale()));
  s.body = bodySlot;
  s.scaledCenter = collider.center() * t.lossyScale();
  s.lastPosition = t.position();
  s.lastRotation = t.rotation();
  // A solid on a body gets no collision object of its own; only its shape and its placement
  // relative to the body are kept.
  if (bodySlot >= 0 && !s.trigger) {
    Impl::BodySlot& b = m.bodies[bodySlot];
    const Transform& bt = b.rigidbody->transform();
    if (&bt == &t) {
      // On the body's own object only the centre can shift the shape. A zero centre gives an exact
      // identity, which lets RebuildBodyShape use the shape directly.
      s.offset = btTransform(btQuaternion::getIdentity(), ToBt(s.scaledCenter));
    } else {
      // Expresses the collider's world pose in the body's frame. With an unrotated body at (1,0,0)
      // and a child at (1,2,0) with a zero centre, the offset is (0,2,0).
      const glm::quat inv = glm::inverse(bt.rotation());
      const glm::vec3 worldCenter = s.lastPosition + s.lastRotation * s.scaledCenter;
      s.offset = ToBt(inv * (worldCenter - bt.position()), inv * s.lastRotation);
    }
    b.solids.push_back(index);
    m.RebuildBodyShape(bodySlot);
  } else {
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    s.object->setFriction(collider.friction());
    s.object->setRestitution(collider.bounciness());
    s.object->setWorldTransform(ToBt(s.lastPosition + s.lastRotation * s.scaledCenter, s.lastRotation));
    // The body lists its triggers too, so that UnregisterBody can find them and settle them again.
    if (bodySlot >= 0) m.bodies[bodySlot].triggers.push_back(index);
    m.AddOwnObject(s, index);
  }
  return id;
}

// Removal runs in a fixed order: out of the world and the body's shape, then pairs ended, then the
// slot freed. Freeing earlier would leave Bullet holding a dead shape and keep EndPairsOf from
// resolving the collider.
void PhysicsWorld::UnregisterCollider(Collider& collider) {
  if (!collider.registered()) return;
  const SlotId id = collider.slot_;
  const int index = id.index;
  Impl& m = *impl_;
  ++m.unregisterDepth;
  Impl::ColliderSlot& s = m.colliders[index];
  if (s.object) m.world.removeCollisionObject(s.object.get());
  if (s.body >= 0) {
    Impl::BodySlot& b = m.bodies[s.body];
    auto& list = s.trigger ? b.triggers : b.solids;
    list.erase(std::remove(list.begin(), list.end(), index), list.end());
    // The body must stop using this collider's shape before Free releases it.
    if (!s.trigger) m.RebuildBodyShape(s.body);
  }
  m.EndPairsOf(index);
  m.colliders.Free(id);  // releases the shape and object
  collider.slot_ = SlotId{};
  --m.unregisterDepth;
  // Nested calls leave the flush to the outermost one, so callbacks do not run halfway through a
  // change. During a dispatch the dispatcher flushes at its end.
  if (m.unregisterDepth == 0 && !m.dispatching) m.FlushPendingExits();
}

void PhysicsWorld::RefreshCollider(Collider& collider) {
  if (!collider.registered()) return;
  Impl& m = *impl_;
  // The extra depth holds back the exits until the collider is registered again. Pairs it had are
  // ended, so a contact that persists is reported as an enter in the next step.
  ++m.unregisterDepth;
  UnregisterCollider(collider);
  RegisterCollider(collider);
  --m.unregisterDepth;
  if (m.unregisterDepth == 0 && !m.dispatching) m.FlushPendingExits();
}

SlotId PhysicsWorld::RegisterBody(Rigidbody& rb) {
  if (rb.registered()) return rb.slot_;
  Impl& m = *impl_;
  const SlotId id = m.bodies.Allocate();
  const int index = id.index;
  // The handle is set before the colliders are visited, so registering one of them finds this body
  // already registered instead of starting over.
  rb.slot_ = id;
  rb.world_ = this;
  Impl::BodySlot& b = m.bodies[index];
  b.rigidbody = &rb;
  b.gameObject = &rb.gameObject();
  b.layer = ClampLayer(b.gameObject->layer());
  // Bullet needs some shape for the body even while no solid collider belongs to it.
  b.empty = std::make_unique<btEmptyShape>();
  // No motion state is given, because PreStep and PostStep carry the poses between the transform
  // and the body themselves.
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, b.empty.get());
  b.body = std::make_unique<SimulatedBody>(info);
  rb.body_ = b.body.get();
  const Transform& t = rb.transform();
  b.lastPosition = t.position();
  b.lastRotation = t.rotation();
  b.body->setWorldTransform(ToBt(b.lastPosition, b.lastRotation));
  b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
  b.body->setUserIndex(index);
  b.body->setUserIndex3(index);
  m.ApplyBodySettings(index);
  // Brings back the velocities stored on the component, which UnregisterBody fills, so a body
  // taken out and put back keeps its motion.
  b.body->setLinearVelocity(ToBt(rb.velocity_));
  b.body->setAngularVelocity(ToBt(rb.angularVelocity_));

  // Colliders that woke before the body and settled as static now move with it.
  ++m.unregisterDepth;
  // The colliders are collected first, because registering them changes slots and shapes and
  // should not happen during the walk.
  std::vector<Collider*, PoolAllocator<Collider*>> found;
  rb.gameObject().VisitHierarchy(false, [&](GameObject& o) {
    o.ForEachComponent<Collider>([&](Collider& c) { found.push_back(&c); });
    return true;
  });
  for (Collider* c : found) {
    if (!c->registered()) continue;
    if (m.colliders[c->slot_.index].body == index) continue;
    // A collider with a nearer enabled body of its own, for instance on a child object, stays with
    // that one.
    if (m.FindBodyFor(*c) != &rb) continue;
    UnregisterCollider(*c);
    RegisterCollider(*c);
  }
  --m.unregisterDepth;
  if (m.unregisterDepth == 0 && !m.dispatching) m.FlushPendingExits();
  return id;
}

void PhysicsWorld::UnregisterBody(Rigidbody& rb) {
  if (!rb.registered()) return;
  const SlotId id = rb.slot_;
  const int index = id.index;
  Impl& m = *impl_;
  ++m.unregisterDepth;
  {
    Impl::BodySlot& b = m.bodies[index];
    // Read before the Bullet body is freed, so that RegisterBody can restore the motion later.
    rb.velocity_ = ToGlm(b.body->getLinearVelocity());
    rb.angularVelocity_ = ToGlm(b.body->getAngularVelocity());
  }
  // Its colliders stay, as static ones (or on a body further up).
  // Handles, not indices: re-registering one may hand a freed slot to another.
  std::vector<SlotId, PoolAllocator<SlotId>> attached;
  for (int cs : m.bodies[index].solids) attached.push_back(m.colliders.IdOf(cs));
  for (int cs : m.bodies[index].triggers) attached.push_back(m.colliders.IdOf(cs));
  // The earlier value is kept and put back, so one unregistration may run inside another.
  const Rigidbody* previousLeaving = m.leavingBody;
  m.leavingBody = &rb;
  for (SlotId cs : attached) {
    const Impl::ColliderSlot* slot = m.colliders.Find(cs);
    if (!slot) continue;
    Collider* c = slot->collider;
    UnregisterCollider(*c);
    // Destroyed or disabled colliders are only taken out. The others go through FindBodyFor again,
    // which now passes over this body.
    if (!c->destroyed() && c->isActiveAndEnabled()) RegisterCollider(*c);
  }
  m.leavingBody = previousLeaving;
  // This comes after the colliders have left, because each departing solid rebuilds the shape and
  // may put the body back into the world.
  m.RemoveBodyFromWorld(m.bodies[index]);
  m.bodies.Free(id);  // releases the Bullet body and its shapes
  rb.slot_ = SlotId{};
  rb.world_ = nullptr;
  rb.body_ = nullptr;
  --m.unregisterDepth;
  if (m.unregisterDepth == 0 && !m.dispatching) m.FlushPendingExits();
}

void PhysicsWorld::RefreshBody(Rigidbody& rb) {
  if (!rb.registered()) return;
  // Freeing or freezing its rotation may change how its shape is carried.
  const Impl::BodySlot& b = impl_->bodies[rb.slot_.index];
  // Compares how the shape is carried now with how it should be carried. Only a difference needs
  // the costlier rebuild, which applies the settings as well.
  const bool offsetShape = !(b.shapeOffset == btTransform::getIdentity());
  if (offsetShape != impl_->CarriesShapeOffset(rb.slot_.index))
    impl_->RebuildBodyShape(rb.slot_.index);
  else
    impl_->ApplyBodySettings(rb.slot_.index);
}

// True for a single off-centre solid on a body whose three rotation axes are all frozen. Bullet
// turns a body about its origin, so moving that origin to the shape's centre would alter the
// motion of one that can rotate.
bool PhysicsWorldImpl::CarriesShapeOffset(int bodySlot) const {
  const BodySlot& b = bodies[bodySlot];
  return b.solids.size() == 1 && !(colliders[b.solids[0]].offset == btTransform::getIdentity()) &&
         (b.rigidbody->constraints() & kFreezeRotation) == kFreezeRotation;
}

// Chooses how the body carries its solids: directly when a single one sits at the origin, with a
// moved body origin when rotation is frozen, otherwise as a compound. It must run whenever the
// list of solids changes.
void PhysicsWorldImpl::RebuildBodyShape(int bodySlot) {
  BodySlot& b = bodies[bodySlot];
  RemoveBodyFromWorld(b);
  // The object's pose, kept while the shape's placement changes under it.
  const btTransform objectPose = b.body->getWorldTransform() * b.shapeOffset.inverse();
  btCollisionShape* shape = b.empty.get();
  b.usesCompound = false;
  b.shapeOffset = btTransform::getIdentity();
  if (b.solids.size() == 1 && colliders[b.solids[0]].offset == btTransform::getIdentity()) {
    shape = colliders[b.solids[0]].shape.get();
    b.compound.reset();
  } else if (CarriesShapeOffset(bodySlot)) {
    shape = colliders[b.solids[0]].shape.get();
    b.shapeOffset = colliders[b.solids[0]].offset;
    b.compound.reset();
  } else if (!b.solids.empty()) {
    // Children are added in the order of solids, so a child index reported by Bullet is also an
    // index into that list.
    b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
    for (int cs : b.solids) {
      const ColliderSlot& c = colliders[cs];
      b.compound->addChildShape(c.offset, c.shape.get());
    }
    shape = b.compound.get();
    b.usesCompound = true;
  } else {
    b.compound.reset();
  }
  b.body->setCollisionShape(shape);
  // Applying the new offset to the saved object pose keeps the game object where it was, even
  // though the Bullet origin may have moved.
  b.body->setWorldTransform(objectPose * b.shapeOffset);
  b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
  b.castSlot = -1;
  b.castShape = nullptr;
  b.castOffset = btTransform::getIdentity();
  // A Bullet body has one friction and one bounciness, so the first solid decides for all of them.
  // It also provides the cast shape, which stays null when it is not convex.
  if (!b.solids.empty()) {
    const ColliderSlot& first = colliders[b.solids[0]];
    b.body->setFriction(first.collider->friction());
    b.body->setRestitution(first.collider->bounciness());
    b.castSlot = b.solids[0];
    if (first.shape->isConvex()) b.castShape = CastShapeFor(*static_cast<const btConvexShape*>(first.shape.get()));
    b.castOffset = first.offset;
  }
  // Comes last because inertia and sweep sizes are taken from the new shape; it also puts the body
  // back into the world.
  ApplyBodySettings(bodySlot);
}

// Unscaled spheres of equal radius share one cached sphere, compared exactly; other shapes are
// cast as themselves. At kMaxCastSpheres a new radius gets its own shape instead. Growing the
// vector moves the owning pointers, not the spheres, so returned addresses stay valid.
const btConvexShape* PhysicsWorldImpl::CastShapeFor(const btConvexShape& shape) {
  if (shape.getShapeType() != SPHERE_SHAPE_PROXYTYPE || !(shape.getLocalScaling() == btVector3(1, 1, 1))) return &shape;
  const btScalar radius = static_cast<const btSphereShape&>(shape).getRadius();
  for (const auto& sphere : castSpheres)
    if (sphere->getRadius() == radius) return sphere.get();
  if (castSpheres.size() >= kMaxCastSpheres) return &shape;
  castSpheres.push_back(std::make_unique<btSphereShape>(radius));
  return castSpheres.back().get();
}

// Copies the component's settings to Bullet with the body out of the world, then inserts it again
// so that group, mask and motion type are taken up afresh.
void PhysicsWorldImpl::ApplyBodySettings(int bodySlot) {
  BodySlot& b = bodies[bodySlot];
  const Rigidbody& rb = *b.rigidbody;
  btRigidBody& body = *b.body;
  RemoveBodyFromWorld(b);
  const bool kinematic = rb.isKinematic();
  b.kinematic = kinematic;
  b.sweeps = rb.swept() && !kinematic;
  int cf = body.getCollisionFlags();
  // Read before the flags change, since it tells a body just released from kinematic control from
  // one that was dynamic already.
  const bool wasKinematic = (cf & btCollisionObject::CF_KINEMATIC_OBJECT) != 0;
  if (kinematic) {
    cf |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    cf &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (wasKinematic) {
      // A body let go starts at rest, not with the speed of its last scripted move.
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
    }
    // Bullet treats zero mass as immovable, so a dynamic body with no positive mass gets a tiny
    // one instead.
    const float mass = rb.mass() > 0.0f ? rb.mass() : 1e-4f;
    btVector3 inertia(0, 0, 0);
    // Without solids the inertia stays zero, which Bullet turns into a zero inverse inertia, so
    // torques do not spin the body.
    if (!b.solids.empty()) body.getCollisionShape()->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
  }
  // setMassProps marks a body with zero mass as static. Writing back the copy taken earlier, with
  // that bit cleared, leaves a kinematic body kinematic only.
  body.setCollisionFlags(cf & ~btCollisionObject::CF_STATIC_OBJECT);
  body.updateInertiaTensor();
  int flags = body.getFlags();
  if (rb.useGravity() && !kinematic) {
    body.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
  } else {
    // Without this flag, inserting a dynamic body would give it the world's gravity again.
    body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  const std::uint32_t c = rb.constraints();
  // A factor of 0 cancels motion along that axis and 1 leaves it free.
  body.setLinearFactor(
      btVector3(c & kFreezePositionX ? 0.f : 1.f, c & kFreezePositionY ? 0.f : 1.f, c & kFreezePositionZ ? 0.f : 1.f));
  body.setAngularFactor(
      btVector3(c & kFreezeRotationX ? 0.f : 1.f, c & kFreezeRotationY ? 0.f : 1.f, c & kFreezeRotationZ ? 0.f : 1.f));
  if (rb.collisionDetectionMode() == CollisionDetectionMode::Continuous && !b.solids.empty()) {
    btVector3 lo, hi;
    body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    // Sizes the sweep from the thinnest side. Half extents of 0.5, 0.1 and 0.5 give a threshold of
    // 0.05 and a sphere radius of 0.08, so the sphere fits inside the shape.
    const btVector3 half = (hi - lo) * 0.5f;
    const float smallest = std::min(half.x(), std::min(half.y(), half.z()));
    body.setCcdMotionThreshold(smallest * 0.5f);
    body.setCcdSweptSphereRadius(smallest * 0.8f);
  } else {
    // A zero threshold turns Bullet's continuous test off for this body.
    body.setCcdMotionThreshold(0.0f);
    body.setCcdSweptSphereRadius(0.0f);
  }
  body.setDamping(0.0f, 0.0f);  // drag is ours, applied before each step
  body.setSleepingThresholds(0.0f, 0.0f);
  // Keeps the body active even at rest, so the step goes on updating it.
  body.setActivationState(DISABLE_DEACTIVATION);
  body.setUserIndex(bodySlot);
  // The pair filter reads the movable and dynamic bits, and ResolveCollider uses the body bit to
  // choose between body and collider slots.
  body.setUserIndex2(kObjectIsBody | kObjectMovable | (kinematic ? 0 : kObjectDynamic));
  body.setUserIndex3(bodySlot);
  AddBodyToWorld(b);
  // This also reaches a body that AddBodyToWorld left out, such as a swept one, which would
  // otherwise not receive the world's gravity.
  if (rb.useGravity() && !kinematic) body.setGravity(world.getGravity());
}

// ---------------------------------------------------------------- slots

int PhysicsWorldImpl::ResolveCollider(const btCollisionObject* object, int childIndex) const {
  if (object == &queryObject) return -1;
  const int index = object->getUserIndex();
  // The user index means a body slot or a collider slot depending on this flag, so the flag has to
  // be checked first.
  if (object->getUserIndex2() & kObjectIsBody) {
    if (!bodies.IsLive(index)) return -1;
    const BodySlot& b = bodies[index];
    if (b.solids.empty()) return -1;
    // A child index counts only for compounds: with solids {4, 9}, child 1 is collider 9.
    // Otherwise, or when the index is out of range, the first solid stands for the body.
    if (b.usesCompound && childIndex >= 0 && static_cast<std::size_t>(childIndex) < b.solids.size())
      return b.solids[static_cast<std::size_t>(childIndex)];
    return b.solids[0];
  }
  return colliders.IsLive(index) ? index : -1;
}

// Null once the handle's collider has left, which is how the dispatch notices a removal made by a
// callback.
Collider* PhysicsWorldImpl::LiveCollider(SlotId id) const {
  const ColliderSlot* s = colliders.Find(id);
  return s ? s->collider : nullptr;
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::FixedStep(float step) {
  Impl& m = *impl_;
  m.PreStep(step);
  // Zero substeps makes Bullet advance once by exactly this step, without accumulating or
  // interpolating time.
  m.world.stepSimulation(step, 0, step);
  m.PostStep();
  // BuildEvents swapped the lists last time, so next still holds older pairs and must be emptied
  // before gathering.
  m.next.clear();
  m.GatherPairs();
  m.MoveSweptBodies(step);
  m.SortPairs();
  m.BuildEvents();
  m.DispatchEvents();
}

void PhysicsWorldImpl::PreStep(float step) {
  for (int i = 0; i < bodies.size(); ++i) {
    if (!bodies.IsLive(i)) continue;
    BodySlot& b = bodies[i];
    if (b.sweeps) continue;  // all of it in MoveSweptBody, after the step
    const int layer = ClampLayer(b.gameObject->layer());
    // The layer is compared every step because Bullet's group and mask change only when the body
    // is inserted again.
    if (layer != b.layer) {
      b.layer = layer;
      RemoveBodyFromWorld(b);
      AddBodyToWorld(b);
    }
    const Transform& t = b.gameObject->transform();
    const glm::vec3 p = t.position();
    const glm::quat q = t.rotation();
    btRigidBody& body = *b.body;
    if (b.kinematic) {
      // Bullet derives the kinematic velocity from this move, so it pushes properly;
      // a body left out of the world (it has nothing solid) gets it here.
      const btTransform to = SimulatedPose(b, p, q);
      if (!b.inWorld) {
        btVector3 linear, angular;
        btTransformUtil::calculateVelocity(body.getWorldTransform(), to, step, linear, angular);
        body.setLinearVelocity(linear);
        body.setAngularVelocity(angular);
      }
      // Only the world transform is set. Bullet measures the kinematic velocity from the
      // interpolation transform, which still holds the previous pose.
      body.setWorldTransform(to);
      b.lastPosition = p;
      b.lastRotation = q;
      continue;
    }
    // A difference from the pose written by the last PostStep means that something else moved the
    // object. The body is placed there directly and keeps its velocity.
    if (p != b.lastPosition || q != b.lastRotation) {
      const btTransform moved = SimulatedPose(b, p, q);
      body.setWorldTransform(moved);
      body.setInterpolationWorldTransform(moved);
      b.lastPosition = p;
      b.lastRotation = q;
    }
    const Rigidbody& rb = *b.rigidbody;
    // Linear damping per step: drag 2 at a step of 0.02 scales the velocity by 0.96. With drag 60
    // the factor would be -0.2, and the clamp stops the body instead of reversing it.
    if (rb.drag() > 0.0f) body.setLinearVelocity(body.getLinearVelocity() * std::max(0.0f, 1.0f - rb.drag() * step));
    if (rb.angularDrag() > 0.0f)
      body.setAngularVelocity(body.getAngularVelocity() * std::max(0.0f, 1.0f - rb.angularDrag() * step));
  }
  for (int i = 0; i < colliders.size(); ++i) {
    if (!colliders.IsLive(i)) continue;
    ColliderSlot& s = colliders[i];
    // Solids carried by a body have no object of their own and move with that body.
    if (!s.object) continue;
    const int layer = ClampLayer(s.gameObject->layer());
    if (layer != s.layer) {
      s.layer = layer;
      world.removeCollisionObject(s.object.get());
      AddOwnObject(s, i);
    }
    const Transform& t = s.gameObject->transform();
    const glm::vec3 p = t.position();
    const glm::quat q = t.rotation();
    if (p == s.lastPosition && q == s.lastRotation) continue;
    s.lastPosition = p;
    s.lastRotation = q;
    // The centre is scaled but still in local axes, so it is turned by the rotation before being
    // added to the position.
    s.object->setWorldTransform(ToBt(p + q * s.scaledCenter, q));
    if (s.body < 0) world.updateSingleAabb(s.object.get());  // static objects are not refreshed by the step
  }
}

void PhysicsWorldImpl::PostStep() {
  bodies.ForEach([](int, BodySlot& b) {
    // Kinematic poses come from the transform and swept bodies are moved separately, so neither is
    // overwritten here.
    if (b.sweeps || b.kinematic) return;
    Transform& t = b.gameObject->transform();
    glm::vec3 p;
    glm::quat q;
    ObjectPose(b, p, q);
    t.SetPositionAndRotation(p, q);
    // Reads the pose back instead of keeping p and q, since the transform may return slightly
    // different values. PreStep compares exactly and would take such a difference for a teleport.
    b.lastPosition = t.position();
    b.lastRotation = t.rotation();
  });
}

void PhysicsWorldImpl::GatherPairs() {
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    const int count = manifold->getNumContacts();
    if (count == 0) continue;
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
    // The deepest point is the one with the lowest distance: among 0.01, -0.03 and -0.01 it is the
    // second. Its child indices decide which colliders the manifold stands for.
    int deepest = 0;
    for (int j = 1; j < count; ++j)
      if (manifold->getContactPoint(j).getDistance() < manifold->getContactPoint(deepest).getDistance()) deepest = j;
    const btManifoldPoint& dp = manifold->getContactPoint(deepest);
    if (trigger && dp.getDistance() > 0.0f) continue;  // a trigger counts real overlap only
    const int s0 = ResolveCollider(o0, dp.m_index0);
    const int s1 = ResolveCollider(o1, dp.m_index1);
    if (s0 < 0 || s1 < 0 || s0 == s1) continue;
    // The lower slot always becomes a, so a pair has the same key whichever way round Bullet lists
    // it. Slots 9 and 4 give a = 4 and b = 9, with 4 in the high 32 bits of the key.
    const bool swapped = s0 > s1;
    Pair p;
    p.a = colliders.IdOf(swapped ? s1 : s0);
    p.b = colliders.IdOf(swapped ? s0 : s1);
    p.key = (static_cast<std::uint64_t>(p.a.index) << 32) | static_cast<std::uint32_t>(p.b.index);
    p.trigger = trigger;
    const btRigidBody* r0 = btRigidBody::upcast(o0);
    const btRigidBody* r1 = btRigidBody::upcast(o1);
    const btVector3 v0 = r0 ? r0->getLinearVelocity() : btVector3(0, 0, 0);
    const btVector3 v1 = r1 ? r1->getLinearVelocity() : btVector3(0, 0, 0);
    const float sign = swapped ? -1.0f : 1.0f;
    // The velocity of a as seen from b; the sign undoes Bullet's order when the sides were
    // swapped. Objects that are not rigid bodies count as at rest.
    p.relativeVelocity = ToGlm(v0 - v1) * sign;
    p.contactCount = std::min(count, Collision::kMaxContacts);
    for (int j = 0; j < p.contactCount; ++j) {
      const btManifoldPoint& cp = manifold->getContactPoint(j);
      ContactPoint& out = p.contacts[static_cast<std::size_t>(j)];
      // Bullet keeps one point on each surface, so their midpoint serves as the contact point.
      // After the sign is applied the normal points from b to a.
      out.point = ToGlm((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
      out.normal = ToGlm(cp.m_normalWorldOnB) * sign;  // Bullet's normal points from body1 to body0
      out.separation = cp.getDistance();
    }
    next.push_back(p);
  }
}

void PhysicsWorldImpl::SortPairs() {
  // Ordering by key puts duplicates side by side for unique and gives BuildEvents the sorted list
  // its merge relies on.
  std::sort(next.begin(), next.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
  // Several manifolds (compound children) may join the same two colliders: keep one.
  next.erase(std::unique(next.begin(), next.end(), [](const Pair& x, const Pair& y) { return x.key == y.key; }),
             next.end());
}

// Walks two key-sorted lists side by side, the earlier pairs and the new ones. Keys {1, 4} before
// and {4, 7} now give an exit for 1, a stay for 4 and an enter for 7.
void PhysicsWorldImpl::BuildEvents() {
  events.clear();
  std::size_t i = 0, j = 0;
  while (i < pairs.size() || j < next.size()) {
    if (j >= next.size() || (i < pairs.size() && pairs[i].key < next[j].key)) {
      Event e{Phase::Exit, pairs[i++]};
      // The contact points are from the step before and no longer hold, so an exit carries none.
      e.pair.contactCount = 0;
      events.push_back(e);
    } else if (i >= pairs.size() || next[j].key < pairs[i].key) {
      events.push_back(Event{Phase::Enter, next[j++]});
    } else {
      // Taken from next rather than pairs, so that a stay reports this step's contacts and
      // velocity.
      events.push_back(Event{Phase::Stay, next[j]});
      ++i;
      ++j;
    }
  }
  pairs.swap(next);
}

void PhysicsWorldImpl::DispatchEvents() {
  dispatching = true;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    Collider* a = LiveCollider(e.pair.a);
    Collider* b = LiveCollider(e.pair.b);
    if (!a || !b) continue;  // one side left during this dispatch and has had its exit
    Deliver(e.phase, e.pair, *a, *b, true);
    // The first callback may have removed either collider, so both handles are looked up again
    // before the other side is told.
    a = LiveCollider(e.pair.a);
    b = LiveCollider(e.pair.b);
    if (!a || !b) continue;
    Deliver(e.phase, e.pair, *b, *a, false);
  }
  // Must be cleared first, because FlushPendingExits returns at once while a dispatch is running.
  dispatching = false;
  FlushPendingExits();
}

// Drops the collider's pairs by compacting the list in place. The remaining ones keep their key
// order, which the next BuildEvents depends on.
void PhysicsWorldImpl::EndPairsOf(int colliderSlot) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    Pair& p = pairs[i];
    if (p.a.index == colliderSlot || p.b.index == colliderSlot) {
      Collider* a = LiveCollider(p.a);
      Collider* b = LiveCollider(p.b);
      // An exit is queued only while both sides resolve, so this has to run before the collider's
      // slot is freed.
      if (a && b) {
        PendingExit exit{a, b, p};
        exit.pair.contactCount = 0;
        pendingExits.push_back(exit);
      }
      continue;
    }
    if (out != i) pairs[out] = p;
    ++out;
  }
  pairs.resize(out);
}

void PhysicsWorldImpl::FlushPendingExits() {
  if (dispatching) return;
  dispatching = true;  // exits raised by these callbacks queue up behind them
  // Callbacks may queue further exits while this batch is being walked. Swapping the lists keeps
  // the loop's list unchanged, and the outer loop repeats until nothing is left.
  while (!pendingExits.empty()) {
    flushing.clear();
    flushing.swap(pendingExits);
    for (const PendingExit& e : flushing) {
      Deliver(Phase::Exit, e.pair, *e.a, *e.b, true);
      Deliver(Phase::Exit, e.pair, *e.b, *e.a, false);
    }
  }
  flushing.clear();
  dispatching = false;
}

void PhysicsWorldImpl::Deliver(Phase phase, const Pair& pair, Collider& self, Collider& other, bool selfIsA) {
  // Pairs are stored from a's point of view. For b the velocity and normals are negated, so each
  // receiver gets a normal pointing towards itself.
  const float sign = selfIsA ? 1.0f : -1.0f;
  if (!pair.trigger) {
    collision.other = &other;
    collision.relativeVelocity = pair.relativeVelocity * sign;
    // Only the first contactCount entries are refreshed in this reused object; later ones may be
    // left from another contact.
    collision.contactCount = pair.contactCount;
    for (int i = 0; i < pair.contactCount; ++i) {
      collision.contacts[static_cast<std::size_t>(i)] = pair.contacts[static_cast<std::size_t>(i)];
      collision.contacts[static_cast<std::size_t>(i)].normal *= sign;
    }
  }
  auto send = [&](GameObject& object) {
    const auto& list = object.components();
    // Goes by index and reads the size each time, because a callback may add components to the
    // list.
    for (std::size_t i = 0; i < list.size(); ++i) {
      Component* c = list[i].get();
      if (!c->isActiveAndEnabled()) continue;
      if (pair.trigger) {
        if (phase == Phase::Enter)
          c->OnTriggerEnter(other);
        else if (phase == Phase::Stay)
          c->OnTriggerStay(other);
        else
          c->OnTriggerExit(other);
      } else {
        // A callback may start another contact's delivery: keep our own copy.
        const Collision copy = collision;
        if (phase == Phase::Enter)
          c->OnCollisionEnter(copy);
        else if (phase == Phase::Stay)
          c->OnCollisionStay(copy);
        else
          c->OnCollisionExit(copy);
      }
    }
  };
  GameObject& own = self.gameObject();
  send(own);
  // The body's object hears about its children's contacts too.
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &own && !rb->destroyed())
    send(rb->gameObject());
}

// ---------------------------------------------------------------- helpers

void PhysicsWorld::CollectStaticTriangles(Device& device, std::vector<glm::vec3>& vertices, std::vector<int>& indices,
                                          LayerMask mask) {
  // Gathers geometry from enabled, solid colliders on active objects in the mask. The output
  // vectors are not cleared, so the triangles are added to what they already hold.
  for (GameObject* object : device.objects()) {
    if (!object->activeInHierarchy() || !(mask & LayerBit(object->layer()))) continue;
    std::vector<Collider*> found;
    object->GetComponents(found);
    for (Collider* c : found) {
      if (!c->enabled() || c->isTrigger()) continue;
      bool moving = false;
      // An enabled body on the object or on any ancestor makes the collider movable, so it is left
      // out of the static geometry.
      for (const Transform* t = &object->transform(); t && !moving; t = t->parent()) {
        const Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
        moving = rb && rb->enabled();
      }
      if (!moving) c->AppendWorldTriangles(vertices, indices);
    }
  }
}

}  // namespace vq
