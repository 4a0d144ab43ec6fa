// Physics and path-finding cost of a busy match in the arena: vehicles, enemies chasing
// moving targets with agents, small bullets.
//   - time per fixed step of our physics wrapper against raw Bullet stepping the
//     same world with the same control code;
//   - time per frame of our agents against raw DetourCrowd moving the same agents on
//     the same mesh.
// Prints the medians and the ratios (ours / raw). Flags set the sizes:
//   --vehicles N (4) --enemies N (100) --bullets N (300) --samples N (400)
// (a lone number is the enemy count). Agents beyond the crowd's capacity stand still
// in both runs, and the figures say how many moved.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "physics/RawArena.hpp"
#include "platform/nav/NavMeshAgent.hpp"
#include "platform/nav/NavWorld.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/runtime/Device.hpp"
#include "scenes/Arena.hpp"
#include "scenes/ArenaLayout.hpp"
#include "BenchHelp.hpp"

namespace {

using namespace vqbench;
using Clock = BenchClock;

// The layout is built from these counts and the loops below index its vectors by them, so they
// must not change once main has constructed the layout.
ArenaCounts counts;
constexpr float kStep = 0.02f;
// The first 50 iterations run but are not recorded, so the default 400 samples take 450
// iterations.
constexpr int kWarmup = 50;
int samplesWanted = 400;

// Takes a copy, so sorting leaves the caller's samples in order. An even count yields the upper of
// the two middle values: 400 samples give index 200. The vector must not be empty, which main
// ensures by keeping samplesWanted at 1 or more.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Simulated seconds, not wall time: frame 50 is 1.0 s. Both physics runs take their target
// positions from it, so a slow run still chases the same points.
double Time(int frame) { return static_cast<double>(frame) * kStep; }

// ----------------------------------------------------------------- physics, ours

double OursPhysics(const ArenaLayout& layout) {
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
    // These are full edge lengths; the raw run describes the same box with half extents 0.5, 0.5,
    // 1.0.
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
    // The height of 2 includes the round ends. Bullet's capsule counts only the part between the
    // cap centres, so the raw run passes 1.0 for the same shape.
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
    // Matches the swept spheres of the raw run, which layout.sweptBullets turns on and which is
    // true by default.
    rb.SetCollisionDetectionMode(vq::CollisionDetectionMode::Continuous);
    bullets.push_back(&rb);
  }
  std::vector<double> samples;
  for (int frame = 0; frame < kWarmup + samplesWanted; ++frame) {
    const auto start = Clock::now();
    for (int i = 0; i < counts.vehicles; ++i) {
      const glm::vec3 v = vehicles[static_cast<std::size_t>(i)]->velocity();
      // The cap measures the whole vector, but only x and z are taken from the result. A velocity
      // of (12, -5, 0) has length 13, so x becomes 9.23 while y stays -5 and falling is not
      // slowed.
      const glm::vec3 c = Cap(v, 10.0f);
      vehicles[static_cast<std::size_t>(i)]->SetVelocity({c.x, v.y, c.z});
      vehicles[static_cast<std::size_t>(i)]->AddForce(
          Chase(vehicles[static_cast<std::size_t>(i)]->position(), ChaseTarget(i, Time(frame)), 400.0f));
    }
    for (int i = 0; i < counts.enemies; ++i) {
      vq::Rigidbody& rb = *enemies[static_cast<std::size_t>(i)];
      // Enemies chase the moving point of a vehicle's index, not the vehicle itself: with 4
      // vehicles, enemy 5 goes for point 1. The remainder needs at least one vehicle.
      const glm::vec3 v = Chase(rb.position(), ChaseTarget(i % counts.vehicles, Time(frame)), 3.0f);
      // Keeping the current y lets gravity build up from step to step; writing 0 here would hold
      // an enemy in the air.
      rb.SetVelocity({v.x, rb.velocity().y, v.z});
    }
    for (int i = 0; i < counts.bullets; ++i) {
      vq::Rigidbody& rb = *bullets[static_cast<std::size_t>(i)];
      rb.AddForce(layout.bulletDirs[static_cast<std::size_t>(i)] * 100.0f * kStep, vq::ForceMode::Impulse);
      rb.SetVelocity(Cap(rb.velocity(), 8.0f));
    }
    world.FixedStep(kStep);
    // The interval covers the control loops as well as the step, because the raw run's own timing
    // includes the same work. Seconds become microseconds here.
    if (frame >= kWarmup) samples.push_back(SecondsSince(start) * 1e6);
  }
  return Median(samples);
}

// ----------------------------------------------------------------- physics, raw Bullet

double RawPhysics(const ArenaLayout& layout) {
  RawPhysicsArena world(layout);
  std::vector<double> samples;
  for (int frame = 0; frame < kWarmup + samplesWanted; ++frame) {
    // Step times itself, so only its returned seconds count and the loop around it adds nothing.
    const double seconds = world.Step(Time(frame), kStep);
    if (frame >= kWarmup) samples.push_back(seconds * 1e6);
  }
  return Median(samples);
}

// ----------------------------------------------------------------- agents

struct AgentTimes {
  double ours;
  double raw;
  int oursMoving;  // agents placed in our crowd
  int rawMoving;   // agents the raw crowd accepted
};

// Runs our agents first and then the raw crowd, which copies its mesh and limits from this
// device's NavWorld. Both loops start at frame 0 with the same frame length, so their targets move
// alike and are refreshed on the same frames.
AgentTimes Agents(const ArenaLayout& layout) {
  vq::Device device("bench-agents");
  device.log().SetEcho(false);
  vq::Device::Scope scope(device);
  velquor::BuildArena(device);
  vq::NavWorld& nav = device.Get<vq::NavWorld>();
  constexpr float kFrame = 1.0f / 60.0f;

  std::vector<vq::NavMeshAgent*> agents;
  for (const glm::vec3& p : layout.enemies) {
    vq::GameObject& o = device.CreateObject("Enemy");
    // The layout lifts enemies by 1 to centre a capsule of height 2. Agents are placed at their
    // feet, so that lift is taken off again, as the raw crowd does too.
    o.transform().SetPosition(p - glm::vec3(0, 1, 0));
    auto& a = o.AddComponent<vq::NavMeshAgent>();
    a.SetSpeed(3.0f);
    a.SetAcceleration(8.0f);
    a.SetStoppingDistance(1.0f);
    agents.push_back(&a);
  }
  std::vector<double> ours;
  for (int frame = 0; frame < kWarmup + samplesWanted; ++frame) {
    const auto start = Clock::now();
    // One frame in ten also pays for new destinations. A median gives such a minority of dearer
    // frames little weight, so the figure mainly reflects the ordinary ones.
    if (frame % RawCrowdArena::kRefreshFrames == 0)
      for (int i = 0; i < counts.enemies; ++i)
        agents[static_cast<std::size_t>(i)]->SetDestination(ChaseTarget(i % counts.vehicles, frame * kFrame));
    // Back to back, each Update waits for the step the last one started: the time
    // is a whole crowd step with our bookkeeping round it.
    nav.Update(kFrame);
    if (frame >= kWarmup) ours.push_back(SecondsSince(start) * 1e6);
  }
  int oursMoving = 0;
  // Counted after the timed loop, so it tells how many agents are on the mesh at the end of the
  // run.
  for (const vq::NavMeshAgent* a : agents) oursMoving += a->isOnNavMesh() ? 1 : 0;

  RawCrowdArena crowd(nav, layout, counts.vehicles);
  // The constructor has already printed the reason. By now the physics figures are out, and the
  // process ends with status 1 without an agents line.
  if (!crowd.ready()) std::exit(1);
  std::vector<double> raw;
  for (int frame = 0; frame < kWarmup + samplesWanted; ++frame) {
    const double seconds = crowd.Update(frame, frame * kFrame, kFrame);
    if (frame >= kWarmup) raw.push_back(seconds * 1e6);
  }
  return {Median(ours), Median(raw), oursMoving, crowd.moving()};
}

// Returns the number after the first match of `name`. The scan stops one argument early so that a
// value exists to read: a flag in last place yields the fallback. Negative numbers and text that
// is not a number become 0.
int Flag(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::max(0, std::atoi(argv[i + 1]));
  return fallback;
}

}  // namespace

// What --help prints.
constexpr const char* kHelp =
    "usage: bench_physics_nav [ENEMIES] [--vehicles N] [--enemies N] [--bullets N] [--samples N]\n"
    "The physics and path-finding cost of a busy match in the arena: time per fixed step of\n"
    "our physics wrapper against raw Bullet, and time per frame of our agents against raw\n"
    "DetourCrowd, on the same world; prints the medians and the ratios (ours / raw).\n"
    "Defaults: 4 vehicles, 100 enemies, 300 bullets, 400 samples.\n";

int main(int argc, char** argv) {
  if (vqbench::AnswersHelp(argc, argv, kHelp)) return 0;
  // Applies only when the number is the sole argument. It is stored in counts.enemies, which then
  // serves as the fallback for --enemies below, so the value survives.
  if (argc == 2 && argv[1][0] != '-') counts.enemies = std::max(1, std::atoi(argv[1]));
  // At least one vehicle, because enemy targets are picked with a remainder by this count. Enemies
  // and bullets may be 0, which just leaves their loops empty.
  counts.vehicles = std::max(1, Flag(argc, argv, "--vehicles", counts.vehicles));
  counts.enemies = Flag(argc, argv, "--enemies", counts.enemies);
  counts.bullets = Flag(argc, argv, "--bullets", counts.bullets);
  samplesWanted = std::max(1, Flag(argc, argv, "--samples", samplesWanted));
  vq::Log::SetEchoDefault(false, false);
  // The fixed seed repeats the same bullet places and directions, and the one layout feeds both
  // physics runs and both agent runs.
  const ArenaLayout layout(counts, 12345);
  const double oursPhysics = OursPhysics(layout);
  const double rawPhysics = RawPhysics(layout);
  std::printf("physics fixed step (%d vehicles, %d enemies, %d bullets, arena):\n", counts.vehicles, counts.enemies,
              counts.bullets);
  // A ratio above 1 means the wrapper is slower than the library alone.
  std::printf("  ours  median %9.1f us\n  raw Bullet   %9.1f us\n  ratio ours/raw %.2f\n", oursPhysics, rawPhysics,
              oursPhysics / rawPhysics);
  const AgentTimes agents = Agents(layout);
  std::printf("agents frame (%d agents chasing %d moving targets; moving: ours %d, raw %d):\n", counts.enemies,
              counts.vehicles, agents.oursMoving, agents.rawMoving);
  std::printf("  ours  median %9.1f us\n  raw DetourCrowd %6.1f us\n  ratio ours/raw %.2f\n", agents.ours, agents.raw,
              agents.ours / agents.raw);
  return 0;
}
