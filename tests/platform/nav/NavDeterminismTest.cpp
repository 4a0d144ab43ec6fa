// Same inputs, same walk: agents on a fixed mesh end where the pinned hash says on
// every build, and an agent made from a def walks exactly as one set up with setters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/nav/NavMeshAgent.hpp"
#include "platform/nav/NavWorld.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/runtime/Device.hpp"

namespace vqtest {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A 40 x 40 floor with an 8 x 8 building and a low wall; `make` adds the agents,
// which walk for `frames` crowd steps (the last one shows at the frame after it).
// Returns FNV-1a over the bit patterns of every agent's position and rotation, in creation order (0 without a mesh),
// and the shortest distance an agent got from its start.
struct WalkResult {
  std::uint64_t hash = 0;
  float leastMoved = 0.0f;
  bool operator==(const WalkResult&) const = default;
};

WalkResult Walk(const std::function<void(vq::Device&)>& make, int frames) {
  vq::Device device("nav-determinism");
  device.log().SetEcho(false);
  vq::Device::Scope scope(device);
  auto box = [&](const glm::vec3& p, const glm::vec3& size) {
    vq::GameObject& o = device.CreateObject("Box");
    o.transform().SetPosition(p);
    o.AddComponent<vq::BoxCollider>(size);
  };
  box({0, -0.5f, 0}, {40, 1, 40});
  box({0, 3, 0}, {8, 6, 8});
  box({-10, 1, 8}, {6, 2, 1});
  vq::NavGeometry geometry;
  vq::PhysicsWorld::CollectStaticTriangles(device, geometry.vertices, geometry.indices);
  geometry.seeds.push_back({-15, 0, -15});
  if (!device.Get<vq::NavWorld>().Build(geometry)) return {};
  make(device);
  std::vector<vq::GameObject*> agents;
  std::vector<glm::vec3> starts;
  for (vq::GameObject* o : device.objects())
    if (o->GetComponent<vq::NavMeshAgent>()) {
      agents.push_back(o);
      starts.push_back(o->transform().position());
    }
  for (int i = 0; i <= frames; ++i) device.Step(kFrame);
  std::uint64_t h = 1469598103934665603ull;
  float leastMoved = 1e30f;
  for (std::size_t a = 0; a < agents.size(); ++a) {
    const vq::GameObject* o = agents[a];
    const glm::vec3 p = o->transform().position();
    leastMoved = std::min(leastMoved, glm::distance(p, starts[a]));
    const glm::quat q = o->transform().rotation();
    const float floats[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
    const auto* bytes = reinterpret_cast<const unsigned char*>(floats);
    for (std::size_t i = 0; i < sizeof floats; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  }
  return {h, leastMoved};
}

vq::NavMeshAgent& AddAgent(vq::Device& device, const glm::vec3& at, const vq::NavAgentDef& def = {}) {
  vq::GameObject& o = device.CreateObject("Agent");
  o.transform().SetPosition(at);
  return o.AddComponent<vq::NavMeshAgent>(def);
}

// Five agents crossing each other's paths round the building (they steer round each
// other too), as every build of this code moves them after 240 steps.
constexpr std::uint64_t kPinnedWalkHash = 0x87f7de57c7e5d7e2ull;

TEST(NavDeterminism, AFixedCrowdGivesThePinnedPoses) {
  const auto crowd = [](vq::Device& device) {
    const glm::vec3 starts[] = {{-15, 0, -15}, {15, 0, -15}, {-15, 0, 15}, {15, 0, 15}, {0, 0, -12}};
    const glm::vec3 goals[] = {{15, 0, 15}, {-15, 0, 15}, {15, 0, -15}, {-15, 0, -15}, {0, 0, 12}};
    for (int i = 0; i < 5; ++i) {
      vq::NavAgentDef def;
      def.speed = 3.0f + 0.5f * static_cast<float>(i);
      def.acceleration = 10.0f;
      def.stoppingDistance = 0.5f;
      AddAgent(device, starts[i], def).SetDestination(goals[i]);
    }
  };
  const WalkResult walk = Walk(crowd, 240);
  ASSERT_NE(walk.hash, 0u) << "the mesh was not built";
  EXPECT_GT(walk.leastMoved, 8.0f) << "every agent should be well on its way";
  EXPECT_EQ(Walk(crowd, 240), walk) << "two runs of one crowd differ";
  const std::uint64_t hash = walk.hash;
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(hash));
  EXPECT_EQ(hash, kPinnedWalkHash)
      << "The pinned crowd no longer ends in the same poses (hash " << hex << ").\n"
      << "The path-finding's floating-point results changed: a compiler or its flags (-ffp-contract=off must\n"
      << "stay), a Recast/Detour upgrade, the mesh build settings, or how NavWorld steers and places agents.\n"
      << "If that change is meant, check that the debug and release builds both print this same hash, then set\n"
      << "kPinnedWalkHash in " << __FILE__ << " to " << hex << " and say why in the commit.";
}

TEST(NavAgentDef, AnAgentFromADefWalksAsOneSetUpWithSetters) {
  const glm::vec3 start(0, 0, -12), goal(0, 0, 12);
  const WalkResult fromDef = Walk(
      [&](vq::Device& device) {
        vq::NavAgentDef def;
        def.speed = 5.0f;
        def.acceleration = 12.0f;
        def.angularSpeed = 90.0f;
        def.radius = 0.4f;
        def.height = 1.5f;
        def.stoppingDistance = 1.0f;
        AddAgent(device, start, def).SetDestination(goal);
      },
      200);
  const WalkResult fromSetters = Walk(
      [&](vq::Device& device) {
        vq::NavMeshAgent& agent = AddAgent(device, start);
        agent.SetSpeed(5.0f);
        agent.SetAcceleration(12.0f);
        agent.SetAngularSpeed(90.0f);
        agent.SetRadius(0.4f);
        agent.SetHeight(1.5f);
        agent.SetStoppingDistance(1.0f);
        agent.SetDestination(goal);
      },
      200);
  EXPECT_GT(fromDef.leastMoved, 5.0f);
  EXPECT_TRUE(fromDef == fromSetters);
  // Out-of-range values are clamped as the setters clamp them.
  vq::Device device("clamps");
  vq::Device::Scope scope(device);
  vq::NavAgentDef bad;
  bad.speed = -1.0f;
  bad.acceleration = -2.0f;
  bad.radius = 0.0f;
  bad.height = -1.0f;
  bad.stoppingDistance = -3.0f;
  vq::NavMeshAgent& agent = device.CreateObject("Agent").AddComponent<vq::NavMeshAgent>(bad);
  EXPECT_EQ(agent.speed(), 0.0f);
  EXPECT_EQ(agent.acceleration(), 0.0f);
  EXPECT_EQ(agent.radius(), 0.01f);
  EXPECT_EQ(agent.height(), 0.01f);
  EXPECT_EQ(agent.stoppingDistance(), 0.0f);
}

}  // namespace
}  // namespace vqtest
