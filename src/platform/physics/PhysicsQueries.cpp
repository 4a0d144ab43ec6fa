// Ray, line and sphere queries of PhysicsWorld.
#include <algorithm>
#include <cmath>

#include "BulletConvert.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/math/CameraProjection.hpp"
#include "PhysicsWorldImpl.hpp"

namespace vq {

namespace {

// Rays longer than this are cut: Bullet's bounds tests lose precision far out.
constexpr float kMaxRayLength = 1.0e5f;

// Tests the object's own layer bit, which is the group it was inserted with, so a mask of 0b100
// admits just the objects on layer 2. The object's collision mask is not read, so the layer matrix
// does not affect queries.
bool Accepts(const btBroadphaseProxy* proxy, LayerMask mask, bool hitTriggers) {
  if (!(static_cast<LayerMask>(proxy->m_collisionFilterGroup) & mask)) return false;
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (!hitTriggers && (object->getUserIndex2() & kObjectIsTrigger)) return false;
  return true;
}

// Keeps the nearest hit and also which child of a compound shape was struck, which the base
// callback does not store.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  ClosestRay(const btVector3& from, const btVector3& to, LayerMask m, bool triggers)
      : ClosestRayResultCallback(from, to), mask(m), hitTriggers(triggers) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return Accepts(proxy, mask, hitTriggers); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    // Bullet reports a result only when it is no farther than the best so far, so the last index
    // written belongs to the closest hit. Without shape info it becomes -1, and ResolveCollider
    // then falls back to the first solid.
    childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
  }
  LayerMask mask;
  bool hitTriggers;
  int childIndex = -1;
};

struct SphereContacts : btCollisionWorld::ContactResultCallback {
  SphereContacts(const PhysicsWorldImpl& w, LayerMask m, bool triggers, std::vector<int>* out)
      : impl(w), mask(m), hitTriggers(triggers), slots(out) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return Accepts(proxy, mask, hitTriggers); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // A positive distance means a gap between the surfaces, not an overlap. Touching at exactly 0
    // counts.
    if (cp.getDistance() > 0.0f) return 0;
    // Bullet may hand over the two objects in either order, so the child index has to be taken
    // from the side that is not the query sphere.
    const bool firstIsQuery = w0->getCollisionObject() == &impl.queryObject;
    const btCollisionObject* other = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
    const int slot = impl.ResolveCollider(other, firstIsQuery ? index1 : index0);
    if (slot < 0) return 0;
    found = true;
    // One collider can add several contact points and so appear here repeatedly; OverlapSphere
    // removes the repeats. CheckSphere passes no list and reads just the found flag.
    if (slots) slots->push_back(slot);
    return 0;
  }
  const PhysicsWorldImpl& impl;
  LayerMask mask;
  bool hitTriggers;
  std::vector<int>* slots;
  bool found = false;
};

bool HitTriggers(QueryTriggers q, bool global) {
  return q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && global);
}

}  // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggers triggers) {
  hit = RaycastHit{};
  const float length = glm::length(direction);
  // Written as negated comparisons so that NaN lengths and distances are refused too, along with
  // zero and negative ones.
  if (!(length > 0.0f) || !(maxDistance > 0.0f)) return false;
  const float distance = std::min(maxDistance, kMaxRayLength);
  const glm::vec3 dir = direction / length;
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * distance);
  ClosestRay callback(from, to, mask, HitTriggers(triggers, queriesHitTriggers_));
  impl_->world.rayTest(from, to, callback);
  if (!callback.hasHit()) return false;
  const int slot = impl_->ResolveCollider(callback.m_collisionObject, callback.childIndex);
  if (slot < 0) return false;
  hit.collider = impl_->colliders[slot].collider;
  hit.point = ToGlm(callback.m_hitPointWorld);
  hit.normal = ToGlm(callback.m_hitNormalWorld);
  // The fraction is relative to the cut ray, not to maxDistance or the length of direction. With
  // distance 10 and a fraction of 0.25 the hit lies 2.5 units from the origin.
  hit.distance = callback.m_closestHitFraction * distance;
  return hit.collider != nullptr;
}

// From (0,0,0) to (0,3,4) the length is 5, and Raycast normalises d itself, so the ray ends
// exactly at the end point. Equal points give no direction and count as a miss.
bool PhysicsWorld::Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit, LayerMask mask,
                            QueryTriggers triggers) {
  const glm::vec3 d = end - start;
  const float length = glm::length(d);
  if (!(length > 0.0f)) {
    hit = RaycastHit{};
    return false;
  }
  return Raycast(start, d, hit, length, mask, triggers);
}

bool PhysicsWorld::CheckSphere(const glm::vec3& center, float radius, LayerMask mask, QueryTriggers triggers) {
  if (!(radius > 0.0f)) return false;
  Impl& m = *impl_;
  // The query sphere and object are shared by CheckSphere and OverlapSphere, so radius and
  // position must both be set before the contact test.
  m.querySphere.setUnscaledRadius(radius);
  m.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  SphereContacts callback(m, mask, HitTriggers(triggers, queriesHitTriggers_), nullptr);
  m.world.contactTest(&m.queryObject, callback);
  return callback.found;
}

int PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& results, LayerMask mask,
                                QueryTriggers triggers) {
  results.clear();
  if (!(radius > 0.0f)) return 0;
  Impl& m = *impl_;
  m.querySlots.clear();
  m.querySphere.setUnscaledRadius(radius);
  m.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  SphereContacts callback(m, mask, HitTriggers(triggers, queriesHitTriggers_), &m.querySlots);
  m.world.contactTest(&m.queryObject, callback);
  // Sorting puts equal slots side by side for unique: 7, 3, 7 becomes 3, 7. Results therefore come
  // in slot order, not by distance from the centre.
  std::sort(m.querySlots.begin(), m.querySlots.end());
  m.querySlots.erase(std::unique(m.querySlots.begin(), m.querySlots.end()), m.querySlots.end());
  for (int slot : m.querySlots) results.push_back(m.colliders[slot].collider);
  return static_cast<int>(results.size());
}

PhysicsRay PhysicsWorld::ScreenPointToRay(const glm::mat4& viewProjection, const glm::vec2& viewportSize,
                                          const glm::vec2& screenPoint) {
  const Ray ray = UnprojectScreenPoint(viewProjection, viewportSize, screenPoint);
  return PhysicsRay{ray.origin, ray.direction};
}

bool PhysicsWorld::ScreenPointRaycast(const glm::mat4& viewProjection, const glm::vec2& viewportSize,
                                      const glm::vec2& screenPoint, RaycastHit& hit, float maxDistance, LayerMask mask,
                                      QueryTriggers triggers) {
  // The ray's direction need not have unit length, because Raycast divides by its length.
  const PhysicsRay ray = ScreenPointToRay(viewProjection, viewportSize, screenPoint);
  return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, triggers);
}

}  // namespace vq
