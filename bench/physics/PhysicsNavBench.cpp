// Physics and path-finding cost of a busy match: 4 vehicles, 100 enemies chasing
// moving targets with agents, 300 small bullets, in the arena.
//   - time per fixed step of our physics wrapper against raw Bullet stepping the
//     same world with the same control code;
//   - time per frame of our agents against raw DetourCrowd moving the same agents on
//     the same mesh.
// Prints the medians and the ratios (ours / raw). An optional argument sets the number
// of enemies (default 100); agents beyond the crowd's capacity stand still in both
// runs, and the figures say how many moved.
#include <DetourCrowd.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "platform/nav/NavMeshAgent.hpp"
#include "platform/nav/NavWorld.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/runtime/Device.hpp"
#include "scenes/Arena.hpp"
#include "scenes/ArenaLayout.hpp"

namespace {

namespace arena = velquor::arena;
using Clock = std::chrono::steady_clock;

constexpr int kVehicles = 4;
int enemyCount = 100;
constexpr int kBullets = 300;
constexpr float kStep = 0.02f;
constexpr int kWarmup = 50;
constexpr int kSamples = 400;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Positions shared by both runs.
struct Layout {
  std::vector<glm::vec3> vehicles, enemies, bullets, bulletDirs;
  explicit Layout(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> across(-26.0f, 26.0f), angle(0.0f, 6.2831853f);
    for (int i = 0; i < kVehicles; ++i) vehicles.push_back({-3.0f + 2.0f * static_cast<float>(i), 0.5f, 0.0f});
    const auto spawns = velquor::ArenaSpawnPoints();
    for (int i = 0; i < enemyCount; ++i) {
      const glm::vec3 s = spawns[static_cast<std::size_t>(i) % spawns.size()];
      enemies.push_back(s + glm::vec3(static_cast<float>(i / 16) * 0.3f, 1.0f, static_cast<float>(i / 16) * 0.3f));
    }
    for (int i = 0; i < kBullets; ++i) {
      bullets.push_back({across(rng) * 0.3f, 0.6f, across(rng) * 0.3f});
      const float a = angle(rng);
      bulletDirs.push_back({std::sin(a), 0.0f, std::cos(a)});
    }
  }
};

glm::vec3 Target(int index, int frame) {
  const float t = static_cast<float>(frame) * kStep;
  const float a = t * 0.3f + static_cast<float>(index) * 1.57f;
  return {std::sin(a) * 20.0f, 0.0f, std::cos(a) * 20.0f};
}

glm::vec3 Chase(const glm::vec3& from, const glm::vec3& to, float speed) {
  glm::vec3 d = to - from;
  d.y = 0.0f;
  const float len = std::sqrt(d.x * d.x + d.z * d.z);
  return len > 1e-4f ? d / len * speed : glm::vec3(0.0f);
}

glm::vec3 Cap(const glm::vec3& v, float cap) {
  const float len = glm::length(v);
  return len > cap ? v / len * cap : v;
}

// ----------------------------------------------------------------- physics, ours

double OursPhysics(const Layout& layout) {
  vq::Device device("bench-ours");
  device.log().SetEcho(false);
  vq::Device::Scope scope(device);
  velquor::BuildArena(device);
  vq::PhysicsWorld& world = device.Get<vq::PhysicsWorld>();
  std::vector<vq::Rigidbody*> vehicles, enemies, bullets;
  for (const glm::vec3& p : layout.vehicles) {
    vq::GameObject& o = device.CreateObject("Vehicle");
    o.SetLayer(arena::kLayerPlayer);
    o.transform().SetPosition(p);
    o.AddComponent<vq::BoxCollider>(glm::vec3(1.0f, 1.0f, 2.0f));
    auto& rb = o.AddComponent<vq::Rigidbody>();
    rb.SetMass(10.0f);
    rb.SetConstraints(vq::kFreezeRotation);
    vehicles.push_back(&rb);
  }
  for (const glm::vec3& p : layout.enemies) {
    vq::GameObject& o = device.CreateObject("Enemy");
    o.SetLayer(arena::kLayerEnemy);
    o.transform().SetPosition(p);
    o.AddComponent<vq::CapsuleCollider>(0.5f, 2.0f);
    auto& rb = o.AddComponent<vq::Rigidbody>();
    rb.SetMass(5.0f);
    rb.SetConstraints(vq::kFreezeRotation);
    enemies.push_back(&rb);
  }
  for (const glm::vec3& p : layout.bullets) {
    vq::GameObject& o = device.CreateObject("Bullet");
    o.SetLayer(arena::kLayerBullet);
    o.transform().SetPosition(p);
    o.AddComponent<vq::SphereCollider>(0.1f);
    auto& rb = o.AddComponent<vq::Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetCollisionDetectionMode(vq::CollisionDetectionMode::Continuous);
    bullets.push_back(&rb);
  }
  std::vector<double> samples;
  for (int frame = 0; frame < kWarmup + kSamples; ++frame) {
    const auto start = Clock::now();
    for (int i = 0; i < kVehicles; ++i) {
      const glm::vec3 v = vehicles[static_cast<std::size_t>(i)]->velocity();
      const glm::vec3 c = Cap(v, 10.0f);
      vehicles[static_cast<std::size_t>(i)]->SetVelocity({c.x, v.y, c.z});
      vehicles[static_cast<std::size_t>(i)]->AddForce(
          Chase(vehicles[static_cast<std::size_t>(i)]->position(), Target(i, frame), 400.0f));
    }
    for (int i = 0; i < enemyCount; ++i) {
      vq::Rigidbody& rb = *enemies[static_cast<std::size_t>(i)];
      const glm::vec3 v = Chase(rb.position(), Target(i % kVehicles, frame), 3.0f);
      rb.SetVelocity({v.x, rb.velocity().y, v.z});
    }
    for (int i = 0; i < kBullets; ++i) {
      vq::Rigidbody& rb = *bullets[static_cast<std::size_t>(i)];
      rb.AddForce(layout.bulletDirs[static_cast<std::size_t>(i)] * 100.0f * kStep, vq::ForceMode::Impulse);
      rb.SetVelocity(Cap(rb.velocity(), 8.0f));
    }
    world.FixedStep(kStep);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (frame >= kWarmup) samples.push_back(us);
  }
  return Median(samples);
}

// ----------------------------------------------------------------- physics, raw Bullet

double RawPhysics(const Layout& layout) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.81f, 0));
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  auto add = [&](btCollisionShape* shape, const glm::vec3& p, float mass, int group, int mask) {
    shapes.emplace_back(shape);
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
    bodies.push_back(std::make_unique<btRigidBody>(info));
    bodies.back()->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(bodies.back().get(), group, mask);
    return bodies.back().get();
  };
  // The arena's static boxes, as BuildArena lays them out.
  const float outer = arena::kHalfSize + arena::kWallThickness;
  const float wallOffset = arena::kHalfSize + arena::kWallThickness * 0.5f;
  const int all = -1;
  add(new btBoxShape(btVector3(outer, arena::kGroundThickness * 0.5f, outer)), {0, -arena::kGroundThickness * 0.5f, 0},
      0, 1, all);
  const glm::vec3 wallHalfNS(outer, arena::kWallHeight * 0.5f, arena::kWallThickness * 0.5f);
  const glm::vec3 wallHalfEW(arena::kWallThickness * 0.5f, arena::kWallHeight * 0.5f, outer);
  add(new btBoxShape(btVector3(wallHalfNS.x, wallHalfNS.y, wallHalfNS.z)), {0, arena::kWallHeight * 0.5f, wallOffset},
      0, 1, all);
  add(new btBoxShape(btVector3(wallHalfNS.x, wallHalfNS.y, wallHalfNS.z)), {0, arena::kWallHeight * 0.5f, -wallOffset},
      0, 1, all);
  add(new btBoxShape(btVector3(wallHalfEW.x, wallHalfEW.y, wallHalfEW.z)), {wallOffset, arena::kWallHeight * 0.5f, 0},
      0, 1, all);
  add(new btBoxShape(btVector3(wallHalfEW.x, wallHalfEW.y, wallHalfEW.z)), {-wallOffset, arena::kWallHeight * 0.5f, 0},
      0, 1, all);
  for (const auto& b : arena::kBuildings)
    add(new btBoxShape(btVector3(b.size.x * 0.5f, b.size.y * 0.5f, b.size.z * 0.5f)),
        b.center + glm::vec3(0, b.size.y * 0.5f, 0), 0, 1, all);
  for (const auto& s : arena::kStonePositions) {
    btRigidBody* stone =
        add(new btSphereShape(arena::kStoneRadius), s + glm::vec3(0, arena::kStoneRadius, 0), 0, 1, all);
    stone->setCollisionFlags(stone->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  }
  std::vector<btRigidBody*> vehicles, enemies, bullets;
  for (const glm::vec3& p : layout.vehicles) {
    btRigidBody* b = add(new btBoxShape(btVector3(0.5f, 0.5f, 1.0f)), p, 10.0f, 2, all);
    b->setAngularFactor(btVector3(0, 0, 0));
    vehicles.push_back(b);
  }
  for (const glm::vec3& p : layout.enemies) {
    btRigidBody* b = add(new btCapsuleShape(0.5f, 1.0f), p, 5.0f, 2, all);
    b->setAngularFactor(btVector3(0, 0, 0));
    enemies.push_back(b);
  }
  for (const glm::vec3& p : layout.bullets) {
    btRigidBody* b = add(new btSphereShape(0.1f), p, 1.0f, 4, all & ~4);
    b->setGravity(btVector3(0, 0, 0));
    b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b->setCcdMotionThreshold(0.05f);
    b->setCcdSweptSphereRadius(0.08f);
    bullets.push_back(b);
  }
  auto pos = [](const btRigidBody* b) {
    const btVector3& o = b->getWorldTransform().getOrigin();
    return glm::vec3(o.x(), o.y(), o.z());
  };
  auto vel = [](const btRigidBody* b) {
    const btVector3& v = b->getLinearVelocity();
    return glm::vec3(v.x(), v.y(), v.z());
  };
  auto bt = [](const glm::vec3& v) { return btVector3(v.x, v.y, v.z); };
  std::vector<double> samples;
  volatile float sink = 0.0f;
  for (int frame = 0; frame < kWarmup + kSamples; ++frame) {
    const auto start = Clock::now();
    for (int i = 0; i < kVehicles; ++i) {
      btRigidBody* b = vehicles[static_cast<std::size_t>(i)];
      const glm::vec3 v = vel(b);
      const glm::vec3 c = Cap(v, 10.0f);
      b->setLinearVelocity(btVector3(c.x, v.y, c.z));
      b->applyCentralForce(bt(Chase(pos(b), Target(i, frame), 400.0f)));
    }
    for (int i = 0; i < enemyCount; ++i) {
      btRigidBody* b = enemies[static_cast<std::size_t>(i)];
      const glm::vec3 v = Chase(pos(b), Target(i % kVehicles, frame), 3.0f);
      b->setLinearVelocity(btVector3(v.x, b->getLinearVelocity().y(), v.z));
    }
    for (int i = 0; i < kBullets; ++i) {
      btRigidBody* b = bullets[static_cast<std::size_t>(i)];
      b->applyCentralImpulse(bt(layout.bulletDirs[static_cast<std::size_t>(i)] * 100.0f * kStep));
      b->setLinearVelocity(bt(Cap(vel(b), 8.0f)));
    }
    world.stepSimulation(kStep, 0, kStep);
    // Reading the poses back, as a game would.
    for (const auto& b : bodies) sink = sink + b->getWorldTransform().getOrigin().x();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (frame >= kWarmup) samples.push_back(us);
  }
  for (const auto& b : bodies) world.removeRigidBody(b.get());
  return Median(samples);
}

// ----------------------------------------------------------------- agents

struct AgentTimes {
  double ours;
  double raw;
  int oursMoving;  // agents placed in our crowd
  int rawMoving;   // agents the raw crowd accepted
};

dtCrowdAgentParams RawParams() {
  dtCrowdAgentParams p{};
  p.radius = 0.5f;
  p.height = 2.0f;
  p.maxAcceleration = 8.0f;
  p.maxSpeed = 3.0f;
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 3;
  p.separationWeight = 2.0f;
  return p;
}

AgentTimes Agents(const Layout& layout) {
  vq::Device device("bench-agents");
  device.log().SetEcho(false);
  vq::Device::Scope scope(device);
  velquor::BuildArena(device);
  vq::NavWorld& nav = device.Get<vq::NavWorld>();
  constexpr int kRefreshFrames = 10;  // the enemies' path-finding refresh
  constexpr float kFrame = 1.0f / 60.0f;

  std::vector<vq::NavMeshAgent*> agents;
  for (const glm::vec3& p : layout.enemies) {
    vq::GameObject& o = device.CreateObject("Enemy");
    o.transform().SetPosition(p - glm::vec3(0, 1, 0));
    auto& a = o.AddComponent<vq::NavMeshAgent>();
    a.SetSpeed(3.0f);
    a.SetAcceleration(8.0f);
    a.SetStoppingDistance(1.0f);
    agents.push_back(&a);
  }
  std::vector<double> ours;
  for (int frame = 0; frame < kWarmup + kSamples; ++frame) {
    const auto start = Clock::now();
    if (frame % kRefreshFrames == 0)
      for (int i = 0; i < enemyCount; ++i)
        agents[static_cast<std::size_t>(i)]->SetDestination(Target(i % kVehicles, frame));
    nav.Update(kFrame);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (frame >= kWarmup) ours.push_back(us);
  }

  int oursMoving = 0;
  for (const vq::NavMeshAgent* a : agents) oursMoving += a->isOnNavMesh() ? 1 : 0;

  // Raw DetourCrowd with the same agents on a copy of the same mesh.
  std::vector<unsigned char> tile = nav.DetourTileData();
  if (tile.empty()) {
    std::fprintf(stderr, "the arena's navigation mesh was not built\n");
    std::exit(1);
  }
  auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
  std::copy(tile.begin(), tile.end(), data);
  std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh(dtAllocNavMesh(), dtFreeNavMesh);
  if (dtStatusFailed(mesh->init(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
    dtFree(data);
    std::fprintf(stderr, "the copied navigation mesh did not load\n");
    std::exit(1);
  }
  std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), dtFreeCrowd);
  crowd->init(nav.settings().maxAgents, nav.settings().maxAgentRadius, mesh.get());
  dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
  avoid.velBias = 0.5f;
  avoid.adaptiveDivs = 7;
  avoid.adaptiveRings = 3;
  avoid.adaptiveDepth = 3;
  crowd->setObstacleAvoidanceParams(3, &avoid);
  const dtNavMeshQuery* query = crowd->getNavMeshQuery();
  const dtQueryFilter* filter = crowd->getFilter(0);
  const float ext[3] = {2, 2, 2};
  // Crowd index and enemy index of each agent the crowd took (a full crowd refuses
  // the rest, as ours does).
  std::vector<std::pair<int, int>> ids;
  const dtCrowdAgentParams params = RawParams();
  for (int i = 0; i < enemyCount; ++i) {
    const glm::vec3& p = layout.enemies[static_cast<std::size_t>(i)];
    const float at[3] = {p.x, p.y - 1.0f, p.z};
    float placed[3];
    dtPolyRef ref = 0;
    query->findNearestPoly(at, ext, filter, &ref, placed);
    const int id = crowd->addAgent(placed, &params);
    if (id >= 0) ids.emplace_back(id, i);
  }
  std::vector<double> raw;
  volatile float sink = 0.0f;
  for (int frame = 0; frame < kWarmup + kSamples; ++frame) {
    const auto start = Clock::now();
    if (frame % kRefreshFrames == 0)
      for (const auto& [id, i] : ids) {
        const glm::vec3 t = Target(i % kVehicles, frame);
        const float tp[3] = {t.x, t.y, t.z};
        float placed[3];
        dtPolyRef ref = 0;
        query->findNearestPoly(tp, ext, filter, &ref, placed);
        crowd->requestMoveTarget(id, ref, placed);
      }
    crowd->update(kFrame, nullptr);
    for (const auto& entry : ids) sink = sink + crowd->getAgent(entry.first)->npos[0];
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (frame >= kWarmup) raw.push_back(us);
  }
  return {Median(ours), Median(raw), oursMoving, static_cast<int>(ids.size())};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) enemyCount = std::max(1, std::atoi(argv[1]));
  vq::Log::SetEchoDefault(false, false);
  const Layout layout(12345);
  const double oursPhysics = OursPhysics(layout);
  const double rawPhysics = RawPhysics(layout);
  std::printf("physics fixed step (%d vehicles, %d enemies, %d bullets, arena):\n", kVehicles, enemyCount, kBullets);
  std::printf("  ours  median %9.1f us\n  raw Bullet   %9.1f us\n  ratio ours/raw %.2f\n", oursPhysics, rawPhysics,
              oursPhysics / rawPhysics);
  const AgentTimes agents = Agents(layout);
  std::printf("agents frame (%d agents chasing %d moving targets; moving: ours %d, raw %d):\n", enemyCount, kVehicles,
              agents.oursMoving, agents.rawMoving);
  std::printf("  ours  median %9.1f us\n  raw DetourCrowd %6.1f us\n  ratio ours/raw %.2f\n", agents.ours, agents.raw,
              agents.ours / agents.raw);
  return 0;
}
