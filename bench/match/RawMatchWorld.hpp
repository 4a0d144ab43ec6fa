#pragma once
// The game's world on the raw libraries, stepped beside a match's host as its
// baseline: raw Bullet and raw DetourCrowd doing the work the game asks of our physics
// and navigation, with the game's rules, the way a careful user of the libraries
// would do it. Each frame the bench tells it what the host's match did (outside the
// timing); it mirrors that and steps:
//   - the arena's static boxes, the six stones (kinematic until a vehicle is inside
//     their zone, then heavy bodies with the game's drag) with their trigger zones;
//   - the vehicles with the game's body and box (mass, drag, swept detection, upright),
//     each with its revive zone; the host's own vehicle is driven by force and a speed
//     cap towards where the host's vehicle is, the others are teleported to the poses
//     the host shows of them, as the host's copies are;
//   - every enemy object of the host (rising, alive and dying) with the game's capsule,
//     size and mass: kinematic while farther than 10 units from every vehicle,
//     a body that meets what it touches nearer, a trigger once dead; its agent with
//     the game's agent settings on a copy of the host's mesh, re-targeting every
//     0.25 s of its own with one nearest-polygon query, steering carefully (the High
//     avoidance quality) only within 15 units of a vehicle and Low elsewhere, pushed
//     agents slid along the mesh, arrival within the stopping distance, the corpse's
//     slide;
//   - a bullet for each the host makes, where it made it and flying its way, pushed
//     and capped every fixed step, then moved as the game moves it: its sphere tested
//     where it rests and cast along the step's flight against the solid objects of
//     the layers bullets meet (contactTest and convexSweepTest on the world, after one
//     look at the broadphase over the step's whole path finds something there), ended at
//     the first it meets (a dynamic body there takes its momentum along the normal),
//     past its lifespan or out of the arena's box (its slot kept for the next bullet);
//   - the game's collision layers, and the same pair rule (pairs that cannot report
//     anything never reach the narrow phase).
// Frame() returns the seconds spent in physics (control code, steps, poses read back,
// contacts gathered) and in navigation (queries, the crowd's update, poses written).
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <btBulletDynamicsCommon.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "match/FrameSamples.hpp"
#include "enemies/EnemyAI.hpp"
#include "enemies/StonesRigidbody.hpp"
#include "platform/nav/NavAgentDef.hpp"
#include "platform/nav/NavWorld.hpp"
#include "scenes/ArenaLayout.hpp"
#include "scenes/EnemyLayout.hpp"
#include "scenes/GunLayout.hpp"
#include "scenes/ReviveLayout.hpp"
#include "scenes/VehicleTemplate.hpp"
#include "vehicle/Bullet.hpp"

namespace vqbench {

// One enemy object of the host, as the raw world mirrors it.
struct GameEnemy {
  std::uint64_t key = 0;  // the object's id
  int size = 0;           // EnemyAI::EnemyType, an index of enemy::kSizes
  glm::vec3 position{0.0f};
  float speed = 0.0f;  // the agent's speed from the difficulty table
  bool risen = false;  // EnemyAI::initialized: chasing from now on
  bool dead = false;
};

// A bullet the host made since the last frame: where it started and where it flies.
struct GameBullet {
  glm::vec3 position{0.0f};
  glm::vec3 direction{0.0f};
  bool inFrame = false;  // fired by a gun inside the host's frame, not made by the bench
};

// What the host's match holds after a frame.
struct GameFacts {
  std::vector<glm::vec3> vehicles;  // roster order; the host's own first
  std::vector<GameEnemy> enemies;
  std::vector<GameBullet> newBullets;
};

class RawMatchWorld {
 public:
  RawMatchWorld(const vq::NavWorld& nav, float fixedStep)
      : dispatcher_(&configuration_),
        world_(&dispatcher_, &broadphase_, &solver_, &configuration_),
        fixedStep_(fixedStep),
        mesh_(dtAllocNavMesh(), dtFreeNavMesh),
        query_(dtAllocNavMeshQuery(), dtFreeNavMeshQuery),
        crowd_(dtAllocCrowd(), dtFreeCrowd),
        settings_(nav.settings()) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.getPairCache()->setOverlapFilterCallback(&filter_);
    world_.setForceUpdateAllAabbs(false);
    for (auto& m : masks_) m = ~0u;
    for (const auto& [a, b] : velquor::arena::kLayersApart) {
      masks_[a] &= ~(1u << b);
      masks_[b] &= ~(1u << a);
    }
    bulletObject_.setCollisionShape(&bulletShape_);
    BuildArena();
    BuildCrowd(nav);
    for (const auto& spec : velquor::enemy::kSizes)
      enemyShapes_.push_back(
          std::make_unique<btCapsuleShape>(spec.radius, std::max(0.0f, spec.height - 2.0f * spec.radius)));
  }
  ~RawMatchWorld() {
    btCollisionObjectArray& all = world_.getCollisionObjectArray();
    while (all.size() > 0) world_.removeCollisionObject(all[all.size() - 1]);
  }
  RawMatchWorld(const RawMatchWorld&) = delete;
  RawMatchWorld& operator=(const RawMatchWorld&) = delete;

  bool ready() const { return ready_; }

  // Outside the timing: makes and removes objects as the host's match did this frame.
  void Mirror(const GameFacts& facts) {
    while (vehicles_.size() < facts.vehicles.size()) AddVehicle(facts.vehicles[vehicles_.size()]);
    for (std::size_t i = 0; i < vehicles_.size() && i < facts.vehicles.size(); ++i)
      vehicles_[i].target = facts.vehicles[i];
    ++mirror_;
    for (const GameEnemy& e : facts.enemies) {
      auto it = enemyIndex_.find(e.key);
      if (it == enemyIndex_.end()) {
        it = enemyIndex_.emplace(e.key, AddEnemy(e)).first;
      }
      Enemy& enemy = *it->second;
      enemy.seen = mirror_;
      if (e.risen && !enemy.risen) enemy.risen = true;
      if (e.dead && !enemy.dead) enemy.dying = true;
    }
    for (auto it = enemyIndex_.begin(); it != enemyIndex_.end();) {
      if (it->second->seen == mirror_) {
        ++it;
        continue;
      }
      it->second->gone = true;  // its agent leaves at the next navigation update
      goneEnemies_.push_back(std::move(it->second));
      it = enemyIndex_.erase(it);
    }
    // The bench's bullets are made outside the timing here as on the host; a gun's
    // are made in the frame there, so here at the start of the next frame's physics.
    for (const GameBullet& b : facts.newBullets)
      if (b.inFrame)
        firing_.push_back(b);
      else
        AddBullet(b);
  }

  struct Times {
    double physics = 0.0, navigation = 0.0;
  };
  Times Frame(float dt) {
    Times out;
    time_ += dt;
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point start) {
      return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto physicsStart = Clock::now();
    for (const GameBullet& b : firing_) AddBullet(b);
    firing_.clear();
    int steps = 0;
    for (accumulated_ += dt; accumulated_ >= fixedStep_ && steps < 8; accumulated_ -= fixedStep_, ++steps)
      FixedStep(fixedStep_);
    if (steps == 8) accumulated_ = 0.0;
    out.physics = since(physicsStart);
    const auto navigationStart = Clock::now();
    Navigate(dt);
    out.navigation = since(navigationStart);
    goneEnemies_.clear();
    return out;
  }

  // What the world holds now, to print beside the host's.
  int enemies() const { return static_cast<int>(enemyIndex_.size()); }
  int dynamicEnemies() const {
    int n = 0;
    for (const auto& [key, e] : enemyIndex_) n += e->dynamic ? 1 : 0;
    return n;
  }
  int agents() const {
    int n = 0;
    for (const auto& [key, e] : enemyIndex_) n += e->agent >= 0 ? 1 : 0;
    return n;
  }
  long bulletsEnded() const { return bulletsEnded_; }
  int bulletsInFlight() const {
    int n = 0;
    for (const Bullet& b : bullets_) n += b.flying ? 1 : 0;
    return n;
  }

 private:
  enum class Kind : int { Static, Stone, StoneZone, Vehicle, ReviveZone, Enemy };
  static constexpr int kMaxSteps = 8;
  static constexpr float kRetargetSeconds = velquor::enemy::kPathFindingRate;
  static constexpr float kPhysicsRangeSqr = velquor::EnemyAI::kPhysicsRangeSqr;
  static constexpr float kCarefulSteeringRangeSqr = velquor::EnemyAI::kCarefulSteeringRangeSqr;
  static constexpr float kStoneFixDelay = velquor::StonesRigidbody::kFixDelay;
  static constexpr float kCorpseSlide = velquor::EnemyAI::kCorpseSlide;

  // Skips pairs that can never report: both sides static or kinematic solids.
  struct PairRule : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
          !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
      const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
      const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
      const bool triggerA = !a->hasContactResponse(), triggerB = !b->hasContactResponse();
      const bool movableA = a->getUserIndex2() != 0, movableB = b->getUserIndex2() != 0;
      const auto zone = [](const btCollisionObject* o) {
        const auto kind = static_cast<Kind>(o->getUserIndex());
        return kind == Kind::StoneZone || kind == Kind::ReviveZone;
      };
      if ((zone(a) && a->getUserPointer() == b) || (zone(b) && b->getUserPointer() == a)) return false;
      if (triggerA || triggerB) return movableA || movableB;
      return !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
    }
  };

  struct Vehicle {
    btRigidBody* body = nullptr;
    btCollisionObject* zone = nullptr;
    glm::vec3 target{0.0f};
    glm::vec3 placed{0.0f};  // the pose it was last teleported to
  };
  struct Stone {
    btRigidBody* body = nullptr;
    btCollisionObject* zone = nullptr;
    bool dynamic = false;
    double lastVisit = -1e9;
  };
  struct Enemy {
    std::unique_ptr<btRigidBody> body;
    int size = 0;
    float speed = 0.0f;
    float offset = 0.0f;  // the capsule's centre above the enemy's feet
    int agent = -1;
    glm::vec3 feet{0.0f};  // where the agent put it
    float retarget = 0.0f;
    bool risen = false, dying = false, dead = false, dynamic = false, gone = false;
    bool careful = false;  // steering round the others with many tries a frame
    bool hasTarget = false, targetActive = false;
    dtPolyRef targetRef = 0;
    float targetPoint[3] = {0, 0, 0};
    long seen = 0;
  };
  struct Bullet {
    btVector3 position{0, 0, 0};
    btVector3 velocity{0, 0, 0};
    glm::vec3 direction{0.0f};
    float flightTime = 0.0f;
    bool flying = false;
  };

  static btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
  static glm::vec3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

  std::unique_ptr<btRigidBody> MakeBody(btCollisionShape* shape, const glm::vec3& p, float mass, int layer, Kind kind) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Bt(p));
    auto b = std::make_unique<btRigidBody>(info);
    b->setActivationState(DISABLE_DEACTIVATION);
    b->setSleepingThresholds(0.0f, 0.0f);
    b->setUserIndex(static_cast<int>(kind));
    b->setUserIndex2(kind != Kind::Static ? 1 : 0);  // moves: kinematic or dynamic
    world_.addRigidBody(b.get(), static_cast<int>(1u << layer), static_cast<int>(masks_[layer]));
    return b;
  }
  btRigidBody* AddBody(btCollisionShape* shape, const glm::vec3& p, float mass, int layer, Kind kind) {
    bodies_.push_back(MakeBody(shape, p, mass, layer, kind));
    return bodies_.back().get();
  }
  // A trigger zone moving with `owner` (which it never reports).
  btCollisionObject* AddZone(float radius, const glm::vec3& p, Kind kind, btCollisionObject* owner) {
    shapes_.push_back(std::make_unique<btSphereShape>(radius));
    objects_.push_back(std::make_unique<btCollisionObject>());
    btCollisionObject* o = objects_.back().get();
    o->setCollisionShape(shapes_.back().get());
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(p)));
    o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                         btCollisionObject::CF_KINEMATIC_OBJECT);
    o->forceActivationState(DISABLE_DEACTIVATION);
    o->setUserIndex(static_cast<int>(kind));
    o->setUserIndex2(1);
    o->setUserPointer(owner);
    const int layer = velquor::arena::kLayerTrigger;
    world_.addCollisionObject(o, static_cast<int>(1u << layer), static_cast<int>(masks_[layer]));
    return o;
  }
  static void SetKinematic(btRigidBody& b, bool kinematic, float mass) {
    if (kinematic) {
      b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      b.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
      b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      btVector3 inertia(0, 0, 0);
      b.getCollisionShape()->calculateLocalInertia(mass, inertia);
      b.setMassProps(mass, inertia);
    }
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.updateInertiaTensor();
  }
  // A switch between kinematic and dynamic takes the body out of the world and back,
  // so the broadphase sees its new kind.
  void Switch(btRigidBody& b, int layer, bool kinematic, float mass, bool noGravity) {
    world_.removeRigidBody(&b);
    SetKinematic(b, kinematic, mass);
    world_.addRigidBody(&b, static_cast<int>(1u << layer), static_cast<int>(masks_[layer]));
    if (noGravity || kinematic) b.setGravity(btVector3(0, 0, 0));
  }

  void BuildArena() {
    namespace arena = velquor::arena;
    // The game's own colliders: each piece's place plus its collider's centre and size.
    auto box = [&](const vq::BoxColliderDef& def, const glm::vec3& piece, int layer) {
      shapes_.push_back(std::make_unique<btBoxShape>(Bt(def.size * 0.5f)));
      const glm::vec3 half = def.size * 0.5f;
      shapes_.back()->setMargin(std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
      btRigidBody* b = AddBody(shapes_.back().get(), piece + def.center, 0.0f, layer, Kind::Static);
      b->setFriction(def.friction);
      b->forceActivationState(ISLAND_SLEEPING);
    };
    box(arena::kGroundCollider, {0.0f, -arena::kGroundThickness * 0.5f, 0.0f}, arena::kLayerGround);
    for (const arena::WallSpec& wall : arena::kWalls)
      box(arena::WallCollider(wall), arena::WallLookPosition(wall), arena::kLayerWall);
    for (const auto& b : arena::kBuildings)
      box(arena::BuildingCollider(b), b.center + glm::vec3(0, b.size.y * 0.5f, 0), arena::kLayerBuilding);
    shapes_.push_back(std::make_unique<btSphereShape>(arena::kStoneRadius));
    btCollisionShape* stoneShape = shapes_.back().get();
    for (const glm::vec3& s : arena::kStonePositions) {
      const glm::vec3 at = s + glm::vec3(0, arena::kStoneRadius, 0);
      Stone stone;
      stone.body = AddBody(stoneShape, at, arena::kStoneBody.mass, arena::kLayerStone, Kind::Stone);
      Switch(*stone.body, arena::kLayerStone, true, arena::kStoneBody.mass, false);
      stone.zone = AddZone(arena::kStoneZone.radius, at, Kind::StoneZone, stone.body);
      stones_.push_back(stone);
    }
  }

  void BuildCrowd(const vq::NavWorld& nav) {
    std::vector<unsigned char> tile = nav.DetourTileData();
    if (tile.empty()) {
      std::fprintf(stderr, "the arena's navigation mesh was not built\n");
      return;
    }
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    std::copy(tile.begin(), tile.end(), data);
    if (dtStatusFailed(mesh_->init(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
      dtFree(data);
      std::fprintf(stderr, "the copied navigation mesh did not load\n");
      return;
    }
    if (dtStatusFailed(query_->init(mesh_.get(), 2048))) return;
    crowd_->init(settings_.maxAgents, settings_.maxAgentRadius, mesh_.get());
    // The game's avoidance qualities, Low to High as settings 0 to 3.
    for (int i = 0; i < 4; ++i) {
      dtObstacleAvoidanceParams avoid = *crowd_->getObstacleAvoidanceParams(0);
      avoid.velBias = 0.5f;
      avoid.adaptiveDivs = vq::kAvoidanceSampling[i].divisions;
      avoid.adaptiveRings = vq::kAvoidanceSampling[i].rings;
      avoid.adaptiveDepth = vq::kAvoidanceSampling[i].depth;
      crowd_->setObstacleAvoidanceParams(i, &avoid);
    }
    crowd_->getEditableFilter(0)->setIncludeFlags(1);
    crowd_->getEditableFilter(0)->setExcludeFlags(0);
    ready_ = true;
  }

  void AddVehicle(const glm::vec3& at) {
    using T = velquor::VehicleTuning;
    const glm::vec3 half = T::kCollider.size * 0.5f;
    shapes_.push_back(std::make_unique<btBoxShape>(Bt(half)));
    shapes_.back()->setMargin(std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
    Vehicle v;
    v.body = AddBody(shapes_.back().get(), at + T::kCollider.center, T::kBody.mass, velquor::arena::kLayerPlayer,
                     Kind::Vehicle);
    v.body->setAngularFactor(btVector3(0, 0, 0));
    v.body->setFriction(T::kCollider.friction);
    const float smallest = std::min(half.x, std::min(half.y, half.z));
    v.body->setCcdMotionThreshold(smallest * 0.5f);
    v.body->setCcdSweptSphereRadius(smallest * 0.8f);
    v.zone = AddZone(velquor::revive::kZoneRadius, at, Kind::ReviveZone, v.body);
    v.target = v.placed = at;
    vehicles_.push_back(v);
  }

  std::unique_ptr<Enemy> AddEnemy(const GameEnemy& e) {
    const auto& spec = velquor::enemy::kSizes[static_cast<std::size_t>(std::clamp(e.size, 0, 2))];
    auto enemy = std::make_unique<Enemy>();
    enemy->size = e.size;
    enemy->speed = e.speed;
    enemy->offset = spec.height * 0.5f;
    enemy->feet = e.position;
    // Kinematic until a vehicle comes near, carried by its agent (no gravity), upright.
    enemy->body =
        MakeBody(enemyShapes_[static_cast<std::size_t>(std::clamp(e.size, 0, 2))].get(),
                 e.position + glm::vec3(0, enemy->offset, 0), spec.mass, velquor::arena::kLayerEnemy, Kind::Enemy);
    enemy->body->setAngularFactor(btVector3(0, 0, 0));
    enemy->body->setFlags(enemy->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    Switch(*enemy->body, velquor::arena::kLayerEnemy, true, spec.mass, true);
    enemy->body->setUserPointer(enemy.get());
    return enemy;
  }

  void AddBullet(const GameBullet& made) {
    Bullet* slot = nullptr;
    for (Bullet& b : bullets_)
      if (!b.flying) {
        slot = &b;
        break;
      }
    if (!slot) {
      bullets_.emplace_back();
      slot = &bullets_.back();
    }
    slot->direction = made.direction;
    slot->flightTime = 0.0f;
    slot->position = Bt(made.position);
    slot->velocity = btVector3(0, 0, 0);
    slot->flying = true;
  }

  // What a bullet meets: solid objects of the layers bullets collide with.
  static bool BulletMeets(const btBroadphaseProxy* proxy, std::uint32_t mask) {
    if (!(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask)) return false;
    return static_cast<const btCollisionObject*>(proxy->m_clientObject)->hasContactResponse();
  }
  struct BulletTouch : btCollisionWorld::ContactResultCallback {
    BulletTouch(const btCollisionObject* self, std::uint32_t m) : bullet(self), mask(m) {
      m_closestDistanceThreshold = 0.01f;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return BulletMeets(proxy, mask); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      if (cp.getDistance() > 0.01f || hit) return 0;
      const bool first = w0->getCollisionObject() == bullet;
      hit = first ? w1->getCollisionObject() : w0->getCollisionObject();
      normal = first ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
      point = (cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f;
      return 0;
    }
    const btCollisionObject* bullet;
    std::uint32_t mask;
    const btCollisionObject* hit = nullptr;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
  };
  struct BulletSweep : btCollisionWorld::ClosestConvexResultCallback {
    BulletSweep(const btVector3& from, const btVector3& to, std::uint32_t m)
        : ClosestConvexResultCallback(from, to), mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return BulletMeets(proxy, mask); }
    std::uint32_t mask;
  };
  // Whether anything a bullet meets has bounds near its step from `from` to `to`: most
  // steps a bullet flies through open air, and this one look says so for both tests.
  struct BulletNear : btBroadphaseAabbCallback {
    explicit BulletNear(std::uint32_t m) : mask(m) {}
    bool process(const btBroadphaseProxy* proxy) override {
      found = found || BulletMeets(proxy, mask);
      return true;
    }
    std::uint32_t mask;
    bool found = false;
  };
  bool AnythingNear(const btVector3& from, const btVector3& to, std::uint32_t mask) {
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    // The sphere's bounds, past the touching distance and the rounding of Bullet's own
    // box tests.
    const btScalar reach = bulletShape_.getMargin() + 0.05f;
    const btVector3 pad(reach, reach, reach);
    BulletNear near(mask);
    broadphase_.aabbTest(lo - pad, hi + pad, near);
    return near.found;
  }
  // A dynamic body a bullet runs into takes its momentum along the normal.
  static void Push(const Bullet& bullet, const btCollisionObject* other, const btVector3& point,
                   const btVector3& normal) {
    btRigidBody* hit = btRigidBody::upcast(const_cast<btCollisionObject*>(other));
    if (!hit || hit->isStaticOrKinematicObject() || !(hit->getInvMass() > 0)) return;
    const btScalar approach = -bullet.velocity.dot(normal);
    if (!(approach > 0)) return;
    const btScalar impulse = approach / (1.0f / velquor::gun::kBulletMass + hit->getInvMass());
    hit->applyImpulse(-normal * impulse, point - hit->getCenterOfMassPosition());
  }
  void MoveBullet(Bullet& bullet, float step) {
    const btTransform from(btQuaternion::getIdentity(), bullet.position);
    bulletObject_.setWorldTransform(from);
    const std::uint32_t mask = masks_[velquor::arena::kLayerBullet];
    if (!AnythingNear(bullet.position, bullet.position + bullet.velocity * step, mask)) {
      bullet.position += bullet.velocity * step;
      return;
    }
    BulletTouch touch(&bulletObject_, mask);
    world_.contactTest(&bulletObject_, touch);
    if (touch.hit) {
      Push(bullet, touch.hit, touch.point, touch.normal);
      End(bullet);
      return;
    }
    const btVector3 motion = bullet.velocity * step;
    if (motion.length2() == 0) return;
    const btTransform to(btQuaternion::getIdentity(), bullet.position + motion);
    BulletSweep sweep(from.getOrigin(), to.getOrigin(), mask);
    world_.convexSweepTest(&bulletShape_, from, to, sweep);
    if (!sweep.hasHit()) {
      bullet.position += motion;
      return;
    }
    bullet.position += motion * sweep.m_closestHitFraction;
    btVector3 normal = sweep.m_hitNormalWorld;
    if (normal.dot(motion) > 0) normal = -normal;
    Push(bullet, sweep.m_hitCollisionObject, sweep.m_hitPointWorld, normal);
    End(bullet);
  }

  void FixedStep(float step) {
    using T = velquor::VehicleTuning;
    // The vehicles: the host's own driven, the others placed where the host shows them.
    for (std::size_t i = 0; i < vehicles_.size(); ++i) {
      Vehicle& v = vehicles_[i];
      btRigidBody& b = *v.body;
      if (i == 0) {
        const glm::vec3 vel = Glm(b.getLinearVelocity());
        const float len = glm::length(vel);
        const glm::vec3 capped = len > T::kMaxVelocity ? vel / len * T::kMaxVelocity : vel;
        b.setLinearVelocity(btVector3(capped.x, vel.y, capped.z));
        glm::vec3 towards = v.target + T::kCollider.center - Glm(b.getWorldTransform().getOrigin());
        towards.y = 0.0f;
        const float d = glm::length(towards);
        if (d > 0.05f) b.applyCentralForce(Bt(towards / d * T::kForwardSpeed));
        if (d > 1.0f) Teleport(b, v.target + T::kCollider.center);
      } else if (v.target != v.placed) {
        Teleport(b, v.target + T::kCollider.center);
        v.placed = v.target;
      }
      b.setLinearVelocity(b.getLinearVelocity() * std::max(0.0f, 1.0f - T::kBody.drag * step));
      v.zone->setWorldTransform(btTransform(btQuaternion::getIdentity(), b.getWorldTransform().getOrigin()));
    }
    for (Stone& s : stones_) {
      if (!s.dynamic) continue;
      s.body->setLinearVelocity(s.body->getLinearVelocity() *
                                std::max(0.0f, 1.0f - velquor::arena::kStoneBody.drag * step));
      s.body->setAngularVelocity(s.body->getAngularVelocity() *
                                 std::max(0.0f, 1.0f - velquor::arena::kStoneBody.angularDrag * step));
      s.zone->setWorldTransform(btTransform(btQuaternion::getIdentity(), s.body->getWorldTransform().getOrigin()));
    }
    for (Bullet& bullet : bullets_) {
      if (!bullet.flying) continue;
      // Past its lifespan or out of the arena's box, a bullet ends without a hit.
      bullet.flightTime += step;
      if (bullet.flightTime > velquor::gun::kBulletLifetime ||
          !velquor::arena::kArenaBox.Contains(Glm(bullet.position))) {
        End(bullet);
        continue;
      }
      bullet.velocity += Bt(bullet.direction * velquor::Bullet::kPush * step / velquor::gun::kBulletMass);
      const btScalar len = bullet.velocity.length();
      if (len > velquor::Bullet::kMaxSpeed) bullet.velocity *= velquor::Bullet::kMaxSpeed / len;
    }
    world_.stepSimulation(step, 0, step);
    // The bullets after the bodies, against the world as the step left it.
    for (Bullet& bullet : bullets_)
      if (bullet.flying) MoveBullet(bullet, step);
    // Poses back, as a game reads them.
    for (const Vehicle& v : vehicles_) sink_ = sink_ + v.body->getWorldTransform().getOrigin().x();
    for (const Stone& s : stones_)
      if (s.dynamic) sink_ = sink_ + s.body->getWorldTransform().getOrigin().x();
    for (const auto& [key, e] : enemyIndex_)
      if (e->dynamic && e->body) {
        const btVector3& o = e->body->getWorldTransform().getOrigin();
        e->feet = glm::vec3(o.x(), o.y() - e->offset, o.z());
      }
    for (const Bullet& b : bullets_)
      if (b.flying) sink_ = sink_ + b.position.x();
    Contacts();
  }

  static void Teleport(btRigidBody& b, const glm::vec3& at) {
    btTransform t = b.getWorldTransform();
    t.setOrigin(Bt(at));
    b.setWorldTransform(t);
    b.setInterpolationWorldTransform(t);
  }

  // The contacts of the step: a vehicle inside a stone's zone frees the stone.
  void Contacts() {
    const int manifolds = dispatcher_.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      const int count = m->getNumContacts();
      if (count == 0) continue;
      const btCollisionObject* a = m->getBody0();
      const btCollisionObject* b = m->getBody1();
      const auto ka = static_cast<Kind>(a->getUserIndex()), kb = static_cast<Kind>(b->getUserIndex());
      const bool zoneA = ka == Kind::StoneZone, zoneB = kb == Kind::StoneZone;
      if (!zoneA && !zoneB) continue;
      if ((zoneA ? kb : ka) != Kind::Vehicle) continue;
      float deepest = m->getContactPoint(0).getDistance();
      for (int j = 1; j < count; ++j) deepest = std::min(deepest, m->getContactPoint(j).getDistance());
      if (deepest > 0.0f) continue;
      const btCollisionObject* zone = zoneA ? a : b;
      for (Stone& s : stones_)
        if (s.zone == zone) s.lastVisit = time_;
    }
    for (Stone& s : stones_) {
      const bool want = time_ - s.lastVisit <= kStoneFixDelay;
      if (want == s.dynamic) continue;
      s.dynamic = want;
      Switch(*s.body, velquor::arena::kLayerStone, !want, velquor::arena::kStoneBody.mass, false);
    }
  }
  void End(Bullet& b) {
    b.flying = false;
    ++bulletsEnded_;
  }

  dtPolyRef Nearest(const glm::vec3& at, float placed[3]) const {
    const float p[3] = {at.x, at.y, at.z};
    float grow = 1.0f;
    for (;;) {
      const float ext[3] = {settings_.searchExtents.x * grow, settings_.searchExtents.y * grow,
                            settings_.searchExtents.z * grow};
      dtPolyRef ref = 0;
      if (dtStatusSucceed(query_->findNearestPoly(p, ext, crowd_->getFilter(0), &ref, placed)) && ref) return ref;
      if (grow >= settings_.searchGrowth) return 0;
      grow = std::min(grow * 4.0f, settings_.searchGrowth);
    }
  }

  dtCrowdAgentParams Params(const Enemy& e) const {
    const auto& spec = velquor::enemy::kSizes[static_cast<std::size_t>(std::clamp(e.size, 0, 2))];
    dtCrowdAgentParams p{};
    p.radius = spec.radius;
    p.height = spec.height;
    p.maxAcceleration = velquor::enemy::kAgentAcceleration;
    p.maxSpeed = e.speed;
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = e.careful ? 3 : 0;  // High near a vehicle, else Low (as the game's)
    p.separationWeight = 2.0f;
    return p;
  }

  void SetCareful(Enemy& e, bool careful) {
    if (careful == e.careful) return;
    e.careful = careful;
    const dtCrowdAgentParams params = Params(e);
    crowd_->updateAgentParameters(e.agent, &params);
  }

  void Request(Enemy& e, const glm::vec3& to) {
    e.targetRef = Nearest(to, e.targetPoint);
    e.hasTarget = e.targetRef != 0;
    e.targetActive = false;
  }

  void Navigate(float dt) {
    if (!ready_) return;
    for (const auto& gone : goneEnemies_) {
      if (gone->agent >= 0) crowd_->removeAgent(gone->agent);
      world_.removeRigidBody(gone->body.get());
    }
    dtCrowd& crowd = *crowd_;
    dtNavMeshQuery* query = query_.get();
    for (auto& [key, ptr] : enemyIndex_) {
      Enemy& e = *ptr;
      if (e.agent < 0) {
        float placed[3];
        if (!Nearest(e.feet, placed)) continue;
        const dtCrowdAgentParams params = Params(e);
        e.agent = crowd.addAgent(placed, &params);
        if (e.agent < 0) continue;
      }
      dtCrowdAgent* agent = crowd.getEditableAgent(e.agent);
      if (e.dynamic && (e.feet.x != agent->npos[0] || e.feet.y != agent->npos[1] || e.feet.z != agent->npos[2])) {
        // Pushed by the physics: slide the agent along the mesh to where it was pushed.
        const float p[3] = {e.feet.x, e.feet.y, e.feet.z};
        agent->corridor.movePosition(p, query, crowd.getFilter(0));
        dtVcopy(agent->npos, agent->corridor.getPos());
      }
      if (e.dying && !e.dead) {
        // Death: the body becomes a kinematic trigger and the corpse slides on.
        e.dead = true;
        e.body->setCollisionFlags(e.body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        Switch(*e.body, velquor::arena::kLayerEnemy, true, 0.0f, true);
        e.dynamic = false;
        const glm::vec3 vel(agent->vel[0], agent->vel[1], agent->vel[2]);
        Request(e, e.feet + vel * kCorpseSlide);
        SetCareful(e, false);
      } else if (e.risen && !e.dead) {
        e.retarget += dt;
        if (e.retarget > kRetargetSeconds) {
          e.retarget = 0.0f;
          const Vehicle* nearest = nullptr;
          float best = std::numeric_limits<float>::infinity();
          for (const Vehicle& v : vehicles_) {
            const glm::vec3 d = v.target - e.feet;
            const float sqr = glm::dot(d, d);
            if (sqr < best) {
              best = sqr;
              nearest = &v;
            }
          }
          if (nearest) {
            const bool dynamic = best <= kPhysicsRangeSqr;
            if (dynamic != e.dynamic) {
              e.dynamic = dynamic;
              Switch(*e.body, velquor::arena::kLayerEnemy, !dynamic,
                     velquor::enemy::kSizes[static_cast<std::size_t>(std::clamp(e.size, 0, 2))].mass, true);
            }
            Request(e, nearest->target);
          }
          SetCareful(e, best <= kCarefulSteeringRangeSqr);
        }
      }
      // Go, or hold within the stopping distance.
      if (e.hasTarget) {
        const float dx = agent->npos[0] - e.targetPoint[0], dz = agent->npos[2] - e.targetPoint[2];
        const float stop = std::max(velquor::enemy::kAgentStoppingDistance, 0.1f);
        const bool arrived = dx * dx + dz * dz <= stop * stop;
        if (!arrived && !e.targetActive)
          e.targetActive = crowd.requestMoveTarget(e.agent, e.targetRef, e.targetPoint);
        else if (arrived && e.targetActive) {
          crowd.resetMoveTarget(e.agent);
          e.targetActive = false;
        }
      }
    }
    crowd.update(dt, nullptr);
    // Poses written back: the body follows its agent, turned towards its motion.
    for (auto& [key, ptr] : enemyIndex_) {
      Enemy& e = *ptr;
      if (e.agent < 0) continue;
      const dtCrowdAgent* agent = crowd.getAgent(e.agent);
      e.feet = glm::vec3(agent->npos[0], agent->npos[1], agent->npos[2]);
      btTransform t = e.body->getWorldTransform();
      t.setOrigin(btVector3(e.feet.x, e.feet.y + e.offset, e.feet.z));
      const float vx = agent->vel[0], vz = agent->vel[2];
      if (vx * vx + vz * vz > 1e-4f) t.setRotation(btQuaternion(btVector3(0, 1, 0), std::atan2(vx, vz)));
      e.body->setWorldTransform(t);
      if (e.dynamic) e.body->setInterpolationWorldTransform(t);
    }
  }

  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  PairRule filter_;
  std::array<unsigned, 32> masks_{};
  float fixedStep_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionShape>> enemyShapes_;
  btSphereShape bulletShape_{velquor::gun::kBulletRadius};
  btCollisionObject bulletObject_;  // a bullet's sphere where it rests, for contact tests
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<Vehicle> vehicles_;
  std::vector<Stone> stones_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Enemy>> enemyIndex_;
  std::vector<std::unique_ptr<Enemy>> goneEnemies_;
  std::deque<Bullet> bullets_;
  std::vector<GameBullet> firing_;
  long bulletsEnded_ = 0;
  long mirror_ = 0;

  std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh_;
  std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;
  std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd_;
  vq::NavBuildSettings settings_;
  bool ready_ = false;
  double accumulated_ = 0.0;
  double time_ = 0.0;
  volatile float sink_ = 0.0f;
};

}  // namespace vqbench
