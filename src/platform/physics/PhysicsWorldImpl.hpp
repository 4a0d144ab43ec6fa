#pragma once
// The Bullet side of PhysicsWorld (internal to the physics module): the Bullet world,
// the slot pools behind collider and body handles, and the contact pair lists. The
// module's components reach it through PhysicsWorldImpl::Of.
#include <btBulletDynamicsCommon.h>

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/Collision.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/runtime/SlotPool.hpp"

namespace vq {

class GameObject;

// Flags kept in each Bullet object's user index 2, read by the pair filter.
enum PhysicsObjectFlags : int {
  kObjectIsBody = 1,     // a btRigidBody (user index = body slot)
  kObjectIsTrigger = 2,  // reports overlaps, pushes nothing
  kObjectMovable = 4,    // moves with a Rigidbody (kinematic or dynamic)
  kObjectDynamic = 8,    // a simulated (non-kinematic) body
};

// A Rigidbody's simulated body; the component keeps a pointer to it (Rigidbody::body_)
// for the calls game code makes every step.
struct SimulatedBody : btRigidBody {
  using btRigidBody::btRigidBody;
};

// Skips pairs that can never report anything (see PhysicsWorld.hpp).
struct PhysicsPairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysicsWorldImpl {
  struct ColliderSlot {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;  // the collider's object, read each step
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own object: static solid or trigger
    int body = -1;                              // body slot it moves with
    bool trigger = false;
    int layer = 0;
    glm::vec3 lastPosition{0.0f};
    glm::quat lastRotation{1, 0, 0, 0};
    glm::vec3 scaledCenter{0.0f};
    btTransform offset = btTransform::getIdentity();  // shape pose relative to the body
  };
  struct BodySlot {
    Rigidbody* rigidbody = nullptr;
    // The body's object, read each step without a detour through the component (a
    // component keeps its object), and whether the body is kinematic (set with the
    // settings).
    GameObject* gameObject = nullptr;
    bool kinematic = false;
    std::unique_ptr<SimulatedBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<int, PoolAllocator<int>> solids;    // collider slots forming the shape, in child order
    std::vector<int, PoolAllocator<int>> triggers;  // trigger collider slots moving with the body
    bool usesCompound = false;
    bool inWorld = false;
    // A body of one solid collider away from its origin (a capsule standing on its
    // feet) uses that collider's shape as its own, placed by `shapeOffset` from the
    // object's pose, instead of a compound of one; only for a body that cannot turn, so
    // where its mass sits makes no difference.
    btTransform shapeOffset = btTransform::getIdentity();
    int layer = 0;
    glm::vec3 lastPosition{0.0f};
    glm::quat lastRotation{1, 0, 0, 0};
    // What a swept body casts, kept with the body so its step does not chase the
    // collider list: its first solid collider's slot, shape (null when none or not
    // convex; a sphere is the world's shared one of its radius, CastShapeFor) and pose
    // relative to the body's object. Set with the body's shape.
    bool sweeps = false;  // swept and not kinematic: moved by MoveSweptBody (set with the settings)
    int castSlot = -1;
    const btConvexShape* castShape = nullptr;
    btTransform castOffset = btTransform::getIdentity();
  };
  struct Pair {
    std::uint64_t key = 0;  // (a.index << 32) | b.index, a.index < b.index
    SlotId a, b;            // collider handles: a freed collider reads as absent
    bool trigger = false;
    glm::vec3 relativeVelocity{0.0f};  // a minus b
    int contactCount = 0;
    std::array<ContactPoint, Collision::kMaxContacts> contacts{};  // normals from b towards a
  };
  enum class Phase { Enter, Stay, Exit };
  struct Event {
    Phase phase;
    Pair pair;
  };
  // An exit for a collider that has just left the world; the pointers stay valid until
  // the end of the frame (destroyed components are freed then).
  struct PendingExit {
    Collider* a;
    Collider* b;
    Pair pair;
  };

  explicit PhysicsWorldImpl(PhysicsWorld& owner);
  ~PhysicsWorldImpl();

  static PhysicsWorldImpl& Of(PhysicsWorld& world) { return *world.impl_; }

  // Slot resolution.
  int ResolveCollider(const btCollisionObject* object, int childIndex) const;
  Collider* LiveCollider(SlotId id) const;
  Rigidbody* FindBodyFor(const Collider& collider) const;

  void ApplyBodySettings(int bodySlot);
  // The shape a swept body casts for its collider's: a sphere is one the world shares
  // among all of that radius (the same sphere to the bit), which stays in the cache
  // while hundreds of shots each step would otherwise each read their own; any other
  // shape, or a radius past the first kMaxCastSpheres, is the collider's own.
  const btConvexShape* CastShapeFor(const btConvexShape& shape);
  static constexpr std::size_t kMaxCastSpheres = 8;
  // The simulation's pose of a body for an object pose, and back.
  static btTransform SimulatedPose(const BodySlot& b, const glm::vec3& p, const glm::quat& q);
  static void ObjectPose(const BodySlot& b, glm::vec3& p, glm::quat& q);
  // Whether the body belongs in Bullet's world: a kinematic body with no solid
  // collider touches nothing (its triggers are objects of their own), so it stays out.
  static bool Simulated(const BodySlot& b);
  void RebuildBodyShape(int bodySlot);
  // One solid collider off the body's origin on a body that cannot turn (see BodySlot).
  bool CarriesShapeOffset(int bodySlot) const;
  void AddBodyToWorld(BodySlot& slot);
  void RemoveBodyFromWorld(BodySlot& slot);
  void AddOwnObject(ColliderSlot& slot, int index);
  void EndPairsOf(int colliderSlot);
  void FlushPendingExits();

  void PreStep(float step);
  void PostStep();
  // Appends the step's contacts from Bullet's manifolds to `next`.
  void GatherPairs();
  // Moves the swept bodies (Rigidbody::swept) and appends their contacts to `next`.
  void MoveSweptBodies(float step);
  void MoveSweptBody(int bodySlot, float step);
  // Whether the broadphase holds anything the body could meet near its cast from `from`
  // to `to` (its resting place included): when not, neither exact test can find a thing.
  bool AnythingNearPath(const btConvexShape& shape, const btTransform& from, const btTransform& to, LayerMask mask,
                        int bodySlot);
  // Moves the body's object by `motion` from `objectPose`, its transform with it.
  void Land(BodySlot& b, const btTransform& objectPose, const btVector3& motion);
  // One contact of a swept body's collider with another, its normal from `other` towards
  // `self`, appended to `next`.
  void AddSweptContact(int self, int other, const btVector3& point, const btVector3& normal, btScalar separation,
                       const btVector3& relativeVelocity);
  // Sorts `next` by key, one pair per two colliders.
  void SortPairs();
  void BuildEvents();
  void DispatchEvents();
  void Deliver(Phase phase, const Pair& pair, Collider& self, Collider& other, bool selfIsA);

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  PhysicsPairFilter filter;

  SlotPool<ColliderSlot> colliders;
  SlotPool<BodySlot> bodies;

  std::vector<Pair> pairs;  // pairs touching after the last step, sorted by key
  std::vector<Pair> next;
  std::vector<Event> events;
  std::vector<PendingExit> pendingExits;
  std::vector<PendingExit> flushing;
  bool dispatching = false;
  int unregisterDepth = 0;
  const Rigidbody* leavingBody = nullptr;  // a body being removed: colliders must not re-attach to it

  // Query helpers, reused.
  btSphereShape querySphere{1.0f};
  btCollisionObject queryObject;  // a query's shape; a swept body's where it rests
  std::vector<int> querySlots;
  // What a swept body touches where it rests, one entry per collider.
  struct Touch {
    int slot = -1;
    const btCollisionObject* object = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};  // from the other collider towards the swept body
    btScalar distance = 0;
  };
  std::vector<Touch> touches;
  std::vector<std::unique_ptr<btSphereShape>> castSpheres;  // see CastShapeFor
  Collision collision;                                      // the argument of collision callbacks, reused
};

}  // namespace vq
