// Agents on a navigation mesh built from static colliders.
#include <gtest/gtest.h>

#include "platform/nav/NavMeshAgent.hpp"
#include "platform/nav/NavWorld.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/runtime/Device.hpp"

namespace vqtest {
namespace {

// A 40 x 40 floor with one 8 x 8 building in the middle.
class NavTest : public ::testing::Test {
 protected:
  // The floor is 1 thick and centred at -0.5, so its top lies at y = 0. The building is 6 high and
  // centred at 3, so it stands on that floor and covers -4 to 4 in x and z.
  NavTest() : scope_(device) {
    device.log().SetEcho(false);
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Box("Building", {0, 3, 0}, {8, 6, 8});
  }
  // The size is the full extent, not half of it. No body is added, so the box counts as static
  // when triangles are collected.
  void Box(const std::string& name, const glm::vec3& p, const glm::vec3& size) {
    vq::GameObject& o = device.CreateObject(name);
    o.transform().SetPosition(p);
    o.AddComponent<vq::BoxCollider>(size);
  }
  // Collects the colliders present at the time of the call, so boxes have to be added before it.
  bool BuildMesh() {
    vq::NavGeometry g;
    vq::PhysicsWorld::CollectStaticTriangles(device, g.vertices, g.indices);
    g.seeds.push_back({-15, 0, -15});
    return nav().Build(g);
  }
  vq::NavWorld& nav() { return device.Get<vq::NavWorld>(); }
  // The device owns the object; the returned reference is good until that object is destroyed.
  vq::NavMeshAgent& Agent(const glm::vec3& at, float speed = 4.0f) {
    vq::GameObject& o = device.CreateObject("Agent");
    o.transform().SetPosition(at);
    auto& agent = o.AddComponent<vq::NavMeshAgent>();
    agent.SetSpeed(speed);
    agent.SetAcceleration(20.0f);
    return agent;
  }
  // Tests the footprint and ignores height, so an agent on the roof would count as inside.
  static bool InsideBuilding(const glm::vec3& p) { return std::abs(p.x) < 4.0f && std::abs(p.z) < 4.0f; }

  vq::Device device{"nav-test"};

 private:
  vq::Device::Scope scope_;
};

TEST_F(NavTest, AgentWalksAroundABuildingAndStopsWithinItsStoppingDistance) {
  ASSERT_TRUE(BuildMesh());
  // Start and goal face each other across the building, so the straight line is blocked.
  vq::NavMeshAgent& agent = Agent({0, 0, -10});
  agent.SetStoppingDistance(1.0f);
  const glm::vec3 behind(0, 0, 10);
  ASSERT_TRUE(agent.SetDestination(behind));
  float travelled = 0.0f;
  glm::vec3 last = agent.transform().position();
  int frames = 0;
  // 600 frames are 10 seconds, enough for 40 units at speed 4; the bound ends the loop if the
  // agent gets stuck.
  for (; frames < 600 && !agent.arrived(); ++frames) {
    device.Step(1.0f / 60.0f);
    const glm::vec3 p = agent.transform().position();
    ASSERT_FALSE(InsideBuilding(p)) << "walked through the building at frame " << frames;
    travelled += glm::distance(p, last);
    last = p;
  }
  ASSERT_TRUE(agent.arrived()) << "still " << agent.remainingDistance() << " away";
  // Let it settle: it holds its place within the stopping distance.
  device.Step(0.5f);
  for (int i = 0; i < 60; ++i) device.Step(1.0f / 60.0f);
  const glm::vec3 p = agent.transform().position();
  // Height is left out, and 0.3 is slack on top of the stopping distance of 1.
  EXPECT_LE(glm::distance(glm::vec2(p.x, p.z), glm::vec2(behind.x, behind.z)), 1.0f + 0.3f);
  EXPECT_NEAR(p.y, 0.0f, 0.3f) << "on the ground";
  // The goal is 20 away and the agent may stop 1 short, which gives the 19 of a straight walk.
  EXPECT_GT(travelled, 21.0f) << "a detour, not a straight line of 19";
  EXPECT_LT(glm::length(agent.velocity()), 0.5f);
  // It faces where it went (roughly +z at the end of the trip).
  EXPECT_GT(agent.transform().forward().z, 0.0f);
}

TEST_F(NavTest, StoppedAgentHoldsAndResumedAgentCarriesOn) {
  ASSERT_TRUE(BuildMesh());
  vq::NavMeshAgent& agent = Agent({-15, 0, -15});
  agent.SetDestination({15, 0, -15});
  for (int i = 0; i < 30; ++i) device.Step(1.0f / 60.0f);
  agent.Stop();
  // From speed 4 at 20 per second squared, braking takes 0.2 seconds or 12 frames, so 60 leave it
  // at rest before its place is noted.
  for (int i = 0; i < 60; ++i) device.Step(1.0f / 60.0f);  // it brakes at its acceleration
  const glm::vec3 held = agent.transform().position();
  for (int i = 0; i < 60; ++i) device.Step(1.0f / 60.0f);
  EXPECT_LT(glm::distance(agent.transform().position(), held), 0.05f);
  EXPECT_TRUE(agent.isStopped());
  // No new destination is given: the one set before the stop must still be there.
  agent.Resume();
  for (int i = 0; i < 600 && !agent.arrived(); ++i) device.Step(1.0f / 60.0f);
  EXPECT_TRUE(agent.arrived());
}

TEST_F(NavTest, DestinationOffTheMeshGoesToTheNearestPointOnIt) {
  ASSERT_TRUE(BuildMesh());
  vq::NavMeshAgent& agent = Agent({-10, 0, -10});
  struct Case {
    glm::vec3 asked;
    glm::vec3 nearTo;  // where the nearest point should be
  };
  // The mesh keeps the agent radius of 0.5 away from edges: 4 + 0.5 = 4.5 beside the building and
  // 20 - 0.5 = 19.5 at the floor's rim.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, -4.5f}},      // inside the building: its nearest edge (plus the agent radius)
      {{0, 0, -100}, {0, 0, -19.5f}},  // outside the floor
      {{-10, 5, -10}, {-10, 0, -10}},  // in the air above the floor
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(agent.SetDestination(c.asked));
    const glm::vec3 d = agent.destination();
    EXPECT_LT(std::abs(d.y), 0.3f);
    // The building's centre is equally far from all four sides, so any of them is a right answer;
    // the test checks the distance from the centre instead of one point.
    if (c.asked == glm::vec3(0, 0, 0)) {
      EXPECT_FALSE(InsideBuilding(d));
      EXPECT_LT(glm::length(glm::vec2(d.x, d.z)), 6.0f);
    } else {
      EXPECT_LT(glm::distance(glm::vec2(d.x, d.z), glm::vec2(c.nearTo.x, c.nearTo.z)), 0.6f) << d.x << "," << d.z;
    }
  }
  // The goal is moved to the nearest reachable point, so the agent can arrive although the asked
  // place is inside the building.
  agent.SetDestination({0, 0, 0});
  for (int i = 0; i < 600 && !agent.arrived(); ++i) device.Step(1.0f / 60.0f);
  EXPECT_TRUE(agent.arrived());
}

TEST_F(NavTest, AgentsMadeBeforeTheMeshStartOnceItIsBuilt) {
  vq::NavMeshAgent& agent = Agent({-10, 0, 10});
  // Accepted although there is no mesh yet: the request is kept until one is built.
  EXPECT_TRUE(agent.SetDestination({10, 0, 10}));
  for (int i = 0; i < 10; ++i) device.Step(1.0f / 60.0f);
  // Compared exactly, as the agent must not have moved at all.
  EXPECT_EQ(agent.transform().position(), glm::vec3(-10, 0, 10));
  ASSERT_TRUE(BuildMesh());
  for (int i = 0; i < 600 && !agent.arrived(); ++i) device.Step(1.0f / 60.0f);
  EXPECT_TRUE(agent.arrived());
  EXPECT_EQ(nav().agentCount(), 1);
  device.Destroy(agent.gameObject());
  // No frame is stepped in between, so the agent must leave the count at once.
  EXPECT_EQ(nav().agentCount(), 0);
}

TEST_F(NavTest, TeleportedAgentCarriesOnFromItsNewPlace) {
  ASSERT_TRUE(BuildMesh());
  vq::NavMeshAgent& agent = Agent({-15, 0, -15});
  agent.SetDestination({15, 0, 15});
  for (int i = 0; i < 20; ++i) device.Step(1.0f / 60.0f);
  // The rest is sqrt(5 * 5 + 5 * 5) = 7.07 units, under 2 seconds at speed 4. From the old place
  // the goal is over 42 units off, which the 300 frames below could not cover.
  agent.transform().SetPosition({10, 0, 10});
  device.Step(1.0f / 60.0f);
  // One frame at speed 4 covers at most 0.07, so 0.3 tells a small step onwards from a jump back.
  EXPECT_LT(glm::distance(agent.transform().position(), glm::vec3(10, 0, 10)), 0.3f);
  for (int i = 0; i < 300 && !agent.arrived(); ++i) device.Step(1.0f / 60.0f);
  EXPECT_TRUE(agent.arrived());
}

// The crowd steps on its own thread between one frame's navigation and the next:
// what happens to an agent meanwhile must not be lost or undone.
TEST_F(NavTest, AnAgentLeavingWhileTheCrowdStepsFreesItsPlaceForTheNext) {
  vq::NavGeometry g;
  vq::PhysicsWorld::CollectStaticTriangles(device, g.vertices, g.indices);
  vq::NavBuildSettings oneAgent;
  // With a single place, the second agent can walk only if the first one's place was given back.
  oneAgent.maxAgents = 1;
  ASSERT_TRUE(nav().Build(g, oneAgent));
  vq::NavMeshAgent& first = Agent({-15, 0, -15});
  first.SetDestination({15, 0, -15});
  for (int i = 0; i < 5; ++i) device.Step(1.0f / 60.0f);  // each frame leaves a step in flight
  // No frame runs between this and the next agent's creation, so the leaving and the joining both
  // meet the step still in flight.
  device.Destroy(first.gameObject());
  vq::NavMeshAgent& second = Agent({-15, 0, 15});
  second.SetDestination({15, 0, 15});
  for (int i = 0; i < 30; ++i) device.Step(1.0f / 60.0f);
  // It starts at x = -15 and has half a second, enough for more than the one unit asked for.
  EXPECT_GT(second.transform().position().x, -14.0f) << "the leaver's place in the full crowd was never freed";
}

TEST_F(NavTest, APushWhileTheCrowdStepsIsKeptAndTheAgentWalksOnFromThere) {
  ASSERT_TRUE(BuildMesh());
  vq::NavMeshAgent& agent = Agent({-15, 0, -15});
  agent.SetDestination({15, 0, -15});
  for (int i = 0; i < 30; ++i) device.Step(1.0f / 60.0f);
  // The push is sideways to the walk along x, so it cannot be mistaken for the agent's own
  // progress.
  const glm::vec3 pushedTo = agent.transform().position() + glm::vec3(0, 0, 0.6f);
  agent.transform().SetPosition(pushedTo);
  device.Step(1.0f / 60.0f);
  // The 0.1 leaves room for one frame of walking, about 0.07, but not for losing the push of 0.6.
  EXPECT_LT(glm::distance(agent.transform().position(), pushedTo), 0.1f)
      << "the step in flight put the agent back where the push took it from";
  device.Step(1.0f / 60.0f);
  device.Step(1.0f / 60.0f);
  EXPECT_GT(agent.transform().position().x, pushedTo.x) << "it did not walk on from where it was pushed";
  for (int i = 0; i < 600 && !agent.arrived(); ++i) device.Step(1.0f / 60.0f);
  EXPECT_TRUE(agent.arrived());
}

TEST_F(NavTest, AnAgentNudgedEveryFrameStillWalks) {
  // A near enemy's body is dynamic: contacts move its object a little at every step.
  ASSERT_TRUE(BuildMesh());
  vq::NavMeshAgent& agent = Agent({-15, 0, -15});
  agent.SetDestination({15, 0, -15});
  for (int i = 0; i < 600 && !agent.arrived(); ++i) {
    // If each nudge made the agent start again from rest, it would never get past 20 / 60 = 0.33
    // of its speed of 4, and the 30 units would take far longer than the 600 frames allowed.
    agent.transform().SetPosition(agent.transform().position() + glm::vec3(0, 0, 0.001f));
    device.Step(1.0f / 60.0f);
  }
  EXPECT_TRUE(agent.arrived()) << "stopped at " << agent.transform().position().x;
}

TEST_F(NavTest, FindPathGoesRoundTheBuilding) {
  ASSERT_TRUE(BuildMesh());
  std::vector<glm::vec3> corners;
  ASSERT_TRUE(nav().FindPath({0, 0, -10}, {0, 0, 10}, corners));
  // A straight path has two points, its start and its end; going round needs at least one corner
  // more.
  ASSERT_GE(corners.size(), 3u);
  for (const auto& c : corners) EXPECT_FALSE(InsideBuilding(c));
  EXPECT_GT(nav().polygonCount(), 0);
}

TEST_F(NavTest, BadGeometryIsRefusedWithALogLine) {
  vq::NavGeometry empty;
  EXPECT_FALSE(nav().Build(empty));
  vq::NavGeometry broken;
  broken.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // With three vertices the valid indices are 0 to 2, so 7 points past the end.
  broken.indices = {0, 2, 7};
  EXPECT_FALSE(nav().Build(broken));
  EXPECT_TRUE(device.log().Contains(vq::LogLevel::Error, "Navigation mesh not built"));
  EXPECT_FALSE(nav().built());
  glm::vec3 p;
  // With no mesh there is no point to find, and the query says so by its result.
  EXPECT_FALSE(nav().NearestPoint({0, 0, 0}, p));
}

// Two rows of agents swap sides through each other: at every avoidance quality each
// one gets across, and with avoidance on they keep apart on the way.
TEST_F(NavTest, AgentsCrossingThroughEachOtherArriveAtEveryAvoidanceQuality) {
  ASSERT_TRUE(BuildMesh());
  const vq::AvoidanceQuality qualities[] = {vq::AvoidanceQuality::None, vq::AvoidanceQuality::Low,
                                            vq::AvoidanceQuality::Medium, vq::AvoidanceQuality::Good,
                                            vq::AvoidanceQuality::High};
  for (vq::AvoidanceQuality quality : qualities) {
    std::vector<vq::NavMeshAgent*> agents;
    for (int i = 0; i < 4; ++i)
      for (int side = 0; side < 2; ++side) {
        // Columns stand at x = -9, -7.5, -6 and -4.5, each with one agent at z = 6 and one at 12.
        // The two swap places, so they meet head-on.
        const float x = -9.0f + 1.5f * static_cast<float>(i);
        vq::NavMeshAgent& a = Agent({x, 0, side ? 12.0f : 6.0f});
        a.SetStoppingDistance(0.5f);
        a.SetAvoidanceQuality(quality);
        a.SetDestination({x, 0, side ? 6.0f : 12.0f});
        agents.push_back(&a);
      }
    // Starts far above any real distance, so the first pair measured replaces it.
    float closest = 1e9f;
    int frames = 0;
    auto allThere = [&] {
      for (const vq::NavMeshAgent* a : agents)
        if (!a->arrived()) return false;
      return true;
    };
    for (; frames < 900 && !allThere(); ++frames) {
      device.Step(1.0f / 60.0f);
      // Starting j after i takes each pair once and never measures an agent against itself.
      for (std::size_t i = 0; i < agents.size(); ++i)
        for (std::size_t j = i + 1; j < agents.size(); ++j)
          closest =
              std::min(closest, glm::distance(agents[i]->transform().position(), agents[j]->transform().position()));
    }
    EXPECT_TRUE(allThere()) << "quality " << static_cast<int>(quality) << " after " << frames << " frames";
    // Without avoidance the two agents of a column may pass through each other, so no distance is
    // asked for.
    if (quality != vq::AvoidanceQuality::None) {
      EXPECT_GT(closest, 0.5f) << "quality " << static_cast<int>(quality)
                               << ": agents of radius 0.5 ran into each other";
    }
    // The field is emptied before the next quality, or agents standing at their goals would block
    // the new ones. The pointers are dead from here on, and the list is rebuilt in the next round.
    for (vq::NavMeshAgent* a : agents) device.Destroy(a->gameObject());
    device.Step(1.0f / 60.0f);
  }
}

}  // namespace
}  // namespace vqtest
