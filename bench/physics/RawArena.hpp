/*
 * Turns counts and a seed into one set of starting places, then steps those through Bullet or
 * DetourCrowd directly. The steering helpers are free functions so that the wrapper runs can call
 * the very same code. Both arena classes do their setup in the constructor and are then stepped
 * once per frame with a time the caller supplies. A step steers, runs the library, reads positions
 * into a volatile sink and returns its own duration in seconds. Targets depend only on index and
 * time, so runs given equal times chase equal points. The crowd arena can fail to load its mesh,
 * so ready() has to be checked before its figures are used.
 */
#pragma once
// The arena's world stepped by the libraries alone, as baselines for our wrappers:
// raw Bullet with the arena's static boxes plus vehicles, enemies and bullets, and raw
// DetourCrowd moving the enemies on a copy of the arena's navigation mesh. The same
// control code as a game applies runs in both (chase a moving target, cap speeds).
#include <DetourCrowd.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "platform/nav/NavWorld.hpp"
#include "scenes/Arena.hpp"
#include "scenes/ArenaLayout.hpp"

namespace vqbench {

namespace arena = velquor::arena;
using BenchClock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is adjusted, so an interval cannot come out
// negative.
inline double SecondsSince(BenchClock::time_point start) {
  return std::chrono::duration<double>(BenchClock::now() - start).count();
}

struct ArenaCounts {
  int vehicles = 4;
  int enemies = 100;
  int bullets = 300;
  bool sweptBullets = true;  // continuous collision for the bullets, else discrete
};

// Starting places shared by our run and the raw one.
struct ArenaLayout {
  // bulletDirs runs parallel to bullets: entry i is the horizontal unit direction of bullet i.
  std::vector<glm::vec3> vehicles, enemies, bullets, bulletDirs;
  bool sweptBullets = true;
  ArenaLayout(const ArenaCounts& counts, unsigned seed) : sweptBullets(counts.sweptBullets) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> across(-26.0f, 26.0f), angle(0.0f, 6.2831853f);
    // Vehicles stand in a row 2 apart, at x = -3, -1, 1 and 3 for four of them. The height of 0.5
    // is half their box, so its underside is at 0.
    for (int i = 0; i < counts.vehicles; ++i) vehicles.push_back({-3.0f + 2.0f * static_cast<float>(i), 0.5f, 0.0f});
    const auto spawns = velquor::ArenaSpawnPoints();
    for (int i = 0; i < counts.enemies; ++i) {
      const glm::vec3 s = spawns[static_cast<std::size_t>(i) % spawns.size()];
      // Spawn points are reused in turn, and each further 16 enemies shift by 0.3 in x and z:
      // enemy 35 is in group 2 and moves by 0.6. The 1.0 in y lifts the centre of a capsule of
      // height 2 off the spawn point.
      enemies.push_back(s + glm::vec3(static_cast<float>(i / 16) * 0.3f, 1.0f, static_cast<float>(i / 16) * 0.3f));
    }
    for (int i = 0; i < counts.bullets; ++i) {
      // Scaling by 0.3 narrows the range of 26 to 7.8 either side of the middle. Braces evaluate
      // left to right, so x is drawn before z; changing the order or number of draws changes the
      // layout for a given seed.
      bullets.push_back({across(rng) * 0.3f, 0.6f, across(rng) * 0.3f});
      const float a = angle(rng);
      bulletDirs.push_back({std::sin(a), 0.0f, std::cos(a)});
    }
  }
};

// The point vehicle `index` chases at `time`: circles around the arena's middle.
inline glm::vec3 ChaseTarget(int index, double time) {
  // The point circles at radius 20 and 0.3 radians per second, one lap in about 21 s. That is 6
  // units per second, twice the enemies' speed of 3. Indices are about a quarter turn apart, so
  // index 4 nearly coincides with index 0.
  const float a = static_cast<float>(time) * 0.3f + static_cast<float>(index) * 1.57f;
  return {std::sin(a) * 20.0f, 0.0f, std::cos(a) * 20.0f};
}

// Gives a horizontal vector of length `speed` towards `to`, used as a velocity for enemies and as
// a force for vehicles. From (0, 1, 0) to (3, 0, 4) at speed 10 it is (6, 0, 8). Closer than 1e-4
// it returns zero, which avoids dividing by a vanishing length.
inline glm::vec3 Chase(const glm::vec3& from, const glm::vec3& to, float speed) {
  glm::vec3 d = to - from;
  d.y = 0.0f;
  const float len = std::sqrt(d.x * d.x + d.z * d.z);
  return len > 1e-4f ? d / len * speed : glm::vec3(0.0f);
}

// Shortens a vector to length `cap` and keeps its direction: (6, 0, 8) capped at 5 becomes (3, 0,
// 4). With a cap of 0 or more, a zero vector takes the other branch and is not divided.
inline glm::vec3 Cap(const glm::vec3& v, float cap) {
  const float len = glm::length(v);
  return len > cap ? v / len * cap : v;
}

class RawPhysicsArena {
 public:
  explicit RawPhysicsArena(const ArenaLayout& layout)
      : dispatcher_(&configuration_),
        world_(&dispatcher_, &broadphase_, &solver_, &configuration_),
        bulletDirs_(layout.bulletDirs) {
    // Set before any body is added, since Bullet hands the world's gravity to a dynamic body as it
    // joins.
    world_.setGravity(btVector3(0, -9.81f, 0));
    // The arena's static boxes, as BuildArena lays them out (the colliders, which
    // reach past the looks).
    const int all = -1;
    auto addBox = [&](const vq::BoxColliderDef& box, const glm::vec3& objectPosition) {
      // Bullet boxes take half extents, hence the halving. Mass 0 makes the body static, and Add
      // takes ownership of the new shape.
      Add(new btBoxShape(btVector3(box.size.x * 0.5f, box.size.y * 0.5f, box.size.z * 0.5f)),
          objectPosition + box.center, 0, 1, all);
    };
    addBox(arena::kGroundCollider, {0, -arena::kGroundThickness * 0.5f, 0});
    for (const auto& w : arena::kWalls) addBox(arena::WallCollider(w), arena::WallLookPosition(w));
    for (const auto& b : arena::kBuildings)
      addBox(arena::BuildingCollider(b), b.center + glm::vec3(0, b.size.y * 0.5f, 0));
    for (const auto& s : arena::kStonePositions) {
      btRigidBody* stone =
          Add(new btSphereShape(arena::kStoneRadius), s + glm::vec3(0, arena::kStoneRadius, 0), 0, 1, all);
      // Zero mass has already marked the stone static, so the kinematic flag is added to the
      // existing flags instead of replacing them.
      stone->setCollisionFlags(stone->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    for (const glm::vec3& p : layout.vehicles) {
      btRigidBody* b = Add(new btBoxShape(btVector3(0.5f, 0.5f, 1.0f)), p, 10.0f, 2, all);
      // A zero angular factor stops contacts from turning the body, the counterpart of
      // kFreezeRotation in our run.
      b->setAngularFactor(btVector3(0, 0, 0));
      vehicles_.push_back(b);
    }
    for (const glm::vec3& p : layout.enemies) {
      // The second argument is the distance between the cap centres: 0.5 + 1.0 + 0.5 gives a total
      // height of 2.
      btRigidBody* b = Add(new btCapsuleShape(0.5f, 1.0f), p, 5.0f, 2, all);
      b->setAngularFactor(btVector3(0, 0, 0));
      enemies_.push_back(b);
    }
    for (const glm::vec3& p : layout.bullets) {
      // Bullets are group 4 and mask that group out, so they do not collide with one another,
      // while the other bodies accept them with a full mask.
      btRigidBody* b = Add(new btSphereShape(0.1f), p, 1.0f, 4, all & ~4);
      // Must follow Add, because joining the world has just given the body the world's gravity.
      // The flag on the next line keeps a later change of world gravity from restoring it.
      b->setGravity(btVector3(0, 0, 0));
      b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      if (layout.sweptBullets) {
        // Sweeping starts once a bullet moves more than 0.05 in a step. At the speed cap of 8 and
        // a step of 0.02 it moves 0.16, so it qualifies. The swept sphere of 0.08 stays inside the
        // real radius of 0.1.
        b->setCcdMotionThreshold(0.05f);
        b->setCcdSweptSphereRadius(0.08f);
      }
      bullets_.push_back(b);
    }
  }
  ~RawPhysicsArena() {
    // Members are destroyed in reverse order, so the bodies go before the world. Without this
    // removal the world's destructor would still visit freed bodies.
    for (const auto& b : bodies_) world_.removeRigidBody(b.get());
  }
  // The world holds the addresses of sibling members, so a copy would point into the original.
  RawPhysicsArena(const RawPhysicsArena&) = delete;
  RawPhysicsArena& operator=(const RawPhysicsArena&) = delete;

  // One fixed step with the control code before it and the poses read back after it,
  // as a game does; returns the seconds it took.
  double Step(double time, float step) {
    const auto start = BenchClock::now();
    for (std::size_t i = 0; i < vehicles_.size(); ++i) {
      btRigidBody* b = vehicles_[i];
      const glm::vec3 v = Vel(b);
      const glm::vec3 c = Cap(v, 10.0f);
      b->setLinearVelocity(btVector3(c.x, v.y, c.z));
      // A force of 400 on mass 10 adds 0.8 to the speed over a step of 0.02. Bullet clears applied
      // forces after stepping, so it is applied anew each time.
      b->applyCentralForce(Bt(Chase(Pos(b), ChaseTarget(static_cast<int>(i), time), 400.0f)));
    }
    // Keeps the remainder below valid for a layout without vehicles; the enemies then all chase
    // point 0.
    const int vehicleCount = std::max<int>(1, static_cast<int>(vehicles_.size()));
    for (std::size_t i = 0; i < enemies_.size(); ++i) {
      btRigidBody* b = enemies_[i];
      const glm::vec3 v = Chase(Pos(b), ChaseTarget(static_cast<int>(i) % vehicleCount, time), 3.0f);
      b->setLinearVelocity(btVector3(v.x, b->getLinearVelocity().y(), v.z));
    }
    for (std::size_t i = 0; i < bullets_.size(); ++i) {
      btRigidBody* b = bullets_[i];
      // The impulse changes the velocity at once, so the cap on the next line already sees it.
      // With mass 1 and a step of 0.02 it adds 2, so a bullet from rest reaches 2, 4, 6, 8 and is
      // then held at 8 unless it hits something.
      b->applyCentralImpulse(Bt(bulletDirs_[i] * 100.0f * step));
      b->setLinearVelocity(Bt(Cap(Vel(b), 8.0f)));
    }
    // With 0 substeps Bullet advances exactly once by `step`, with no leftover time carried over
    // and no interpolation.
    world_.stepSimulation(step, 0, step);
    // Writing to a volatile member keeps the compiler from dropping the reads, so their cost stays
    // in the timing.
    for (const auto& b : bodies_) sink_ = sink_ + b->getWorldTransform().getOrigin().x();
    return SecondsSince(start);
  }

 private:
  static glm::vec3 Pos(const btRigidBody* b) {
    const btVector3& o = b->getWorldTransform().getOrigin();
    return {o.x(), o.y(), o.z()};
  }
  static glm::vec3 Vel(const btRigidBody* b) {
    const btVector3& v = b->getLinearVelocity();
    return {v.x(), v.y(), v.z()};
  }
  static btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

  // Owns the shape from the first line and the body soon after. The returned pointer stays valid
  // as bodies_ grows, because the vector moves the owning pointers and not the bodies. Mass 0
  // skips the inertia and yields a static body.
  btRigidBody* Add(btCollisionShape* shape, const glm::vec3& p, float mass, int group, int mask) {
    shapes_.emplace_back(shape);
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
    bodies_.push_back(std::make_unique<btRigidBody>(info));
    // Bodies that fell asleep would make later steps cheaper, and setting a velocity does not wake
    // them in Bullet.
    bodies_.back()->setActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(bodies_.back().get(), group, mask);
    return bodies_.back().get();
  }

  // Order matters: the world is built from the addresses of the four members above it, and is
  // destroyed before them.
  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  // Non-owning pointers into bodies_, kept in layout order so that index i also selects the chase
  // point and the bullet direction.
  std::vector<btRigidBody*> vehicles_, enemies_, bullets_;
  std::vector<glm::vec3> bulletDirs_;
  volatile float sink_ = 0.0f;
};

// Raw DetourCrowd with the enemies' agents on a copy of `nav`'s mesh and crowd sizes.
class RawCrowdArena {
 public:
  static constexpr int kRefreshFrames = 10;  // the enemies' path-finding refresh

  // Failure is reported through ready(), not an exception: an early return leaves ready_ false and
  // the crowd without agents.
  RawCrowdArena(const vq::NavWorld& nav, const ArenaLayout& layout, int vehicles)
      : mesh_(dtAllocNavMesh(), dtFreeNavMesh), crowd_(dtAllocCrowd(), dtFreeCrowd), vehicles_(std::max(1, vehicles)) {
    std::vector<unsigned char> tile = nav.DetourTileData();
    if (tile.empty()) {
      std::fprintf(stderr, "the arena's navigation mesh was not built\n");
      return;
    }
    // DT_TILE_FREE_DATA lets the mesh release this buffer with dtFree, so it must come from
    // dtAlloc; the vector's own memory could not be handed over.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    std::copy(tile.begin(), tile.end(), data);
    if (dtStatusFailed(mesh_->init(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
      // The mesh takes over the buffer only when init succeeds, so here it is still ours to free.
      dtFree(data);
      std::fprintf(stderr, "the copied navigation mesh did not load\n");
      return;
    }
    crowd_->init(nav.settings().maxAgents, nav.settings().maxAgentRadius, mesh_.get());
    // Starts from the crowd's own defaults in slot 0 and stores the altered copy in slot 3, the
    // slot that Params() selects. The two numbers must stay equal.
    dtObstacleAvoidanceParams avoid = *crowd_->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 7;
    avoid.adaptiveRings = 3;
    avoid.adaptiveDepth = 3;
    crowd_->setObstacleAvoidanceParams(3, &avoid);
    const dtCrowdAgentParams params = Params();
    // A full crowd refuses the rest, as ours does: only the agents it took move.
    for (std::size_t i = 0; i < layout.enemies.size(); ++i) {
      const glm::vec3& p = layout.enemies[i];
      float placed[3];
      dtPolyRef ref = Nearest({p.x, p.y - 1.0f, p.z}, placed);
      // An enemy with no polygon near its feet is left out and does not count in moving().
      if (!ref) continue;
      const int id = crowd_->addAgent(placed, &params);
      // Skipped enemies make crowd and enemy indices drift apart, so both are kept. The target
      // follows the enemy index, whatever slot the crowd assigned.
      if (id >= 0) agents_.emplace_back(id, static_cast<int>(i));
    }
    ready_ = true;
  }

  bool ready() const { return ready_; }
  int moving() const { return static_cast<int>(agents_.size()); }

  // One frame: new targets every kRefreshFrames frames, the crowd's update, the
  // positions read back; returns the seconds it took.
  double Update(long frame, double time, float dt) {
    const auto start = BenchClock::now();
    if (!ready_) return 0.0;
    if (frame % kRefreshFrames == 0)
      for (const auto& [id, i] : agents_) {
        const glm::vec3 t = ChaseTarget(i % vehicles_, time);
        float placed[3];
        // If no polygon lies near the target, no request is made and the agent keeps the one it
        // had.
        if (const dtPolyRef ref = Nearest(t, placed)) crowd_->requestMoveTarget(id, ref, placed);
      }
    crowd_->update(dt, nullptr);
    for (const auto& entry : agents_) sink_ = sink_ + crowd_->getAgent(entry.first)->npos[0];
    return SecondsSince(start);
  }

 private:
  static dtCrowdAgentParams Params() {
    // Zeroing the rest leaves the query filter type at 0, the same filter that Nearest searches
    // with.
    dtCrowdAgentParams p{};
    p.radius = 0.5f;
    p.height = 2.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = 3.0f;
    // For the radius of 0.5 these come to 6 for the neighbour query and 15 for path optimisation.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 3;
    p.separationWeight = 2.0f;
    return p;
  }

  // Searches a box reaching 2 units from `at` along each axis and writes the closest mesh point to
  // `placed`. A result of 0 means nothing was found, and `placed` must then not be used.
  dtPolyRef Nearest(const glm::vec3& at, float placed[3]) const {
    const float p[3] = {at.x, at.y, at.z};
    const float ext[3] = {2, 2, 2};
    dtPolyRef ref = 0;
    crowd_->getNavMeshQuery()->findNearestPoly(p, ext, crowd_->getFilter(0), &ref, placed);
    return ref;
  }

  // Detour's own free functions act as deleters. The crowd refers to the mesh, so the mesh is
  // declared first and outlives it.
  std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh_;
  std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd_;
  std::vector<std::pair<int, int>> agents_;  // crowd index, enemy index
  int vehicles_;
  bool ready_ = false;
  volatile float sink_ = 0.0f;
};

}  // namespace vqbench
