// Enemies' path-finding over the arena.
#include <gtest/gtest.h>

#include "platform/nav/NavMeshAgent.hpp"
#include "platform/nav/NavWorld.hpp"
#include "platform/runtime/Device.hpp"
#include "scenes/Arena.hpp"
#include "scenes/ArenaLayout.hpp"

namespace vqtest {
namespace {

namespace arena = velquor::arena;

TEST(ArenaNav, MeshCoversTheFloorButNotRoofsAndReachesEverySpawnPoint) {
  vq::Device device("arena-nav");
  device.log().SetEcho(false);
  vq::Device::Scope scope(device);
  velquor::BuildArena(device);
  vq::NavWorld& nav = device.Get<vq::NavWorld>();
  ASSERT_TRUE(nav.built());
  glm::vec3 p;
  for (const glm::vec3& s : velquor::ArenaSpawnPoints()) {
    ASSERT_TRUE(nav.NearestPoint(s, p));
    // A spawn point off the mesh would snap to somewhere further away than this.
    EXPECT_LT(glm::distance(p, s), 0.3f);
  }
  // A point on a roof snaps to the floor beside the building.
  const auto& b = arena::kBuildings[0];
  // The centre lies at ground level, so adding the full height gives a point on the roof.
  ASSERT_TRUE(nav.NearestPoint(b.center + glm::vec3(0, b.size.y, 0), p));
  EXPECT_LT(p.y, 0.3f);
  std::vector<glm::vec3> corners;
  const auto spawns = velquor::ArenaSpawnPoints();
  EXPECT_TRUE(nav.FindPath(spawns.front(), spawns.back(), corners));
}

TEST(ArenaNav, EnemyWalksRoundABuildingToAPlayerBehindIt) {
  vq::Device device("arena-nav");
  device.log().SetEcho(false);
  vq::Device::Scope scope(device);
  velquor::BuildArena(device);
  const auto& b = arena::kBuildings[1];  // 6 wide, 8 deep
  vq::GameObject& enemy = device.CreateObject("Enemy");
  // Half the depth is 4, so the enemy starts 6 from the centre and the player stands 6 beyond it:
  // the straight line between them runs through the building.
  enemy.transform().SetPosition(b.center + glm::vec3(0, 0, -b.size.z * 0.5f - 2.0f));
  auto& agent = enemy.AddComponent<vq::NavMeshAgent>();
  agent.SetSpeed(3.0f);
  agent.SetStoppingDistance(1.5f);
  agent.SetRadius(0.5f);
  const glm::vec3 player = b.center + glm::vec3(0, 0, b.size.z * 0.5f + 2.0f);
  ASSERT_TRUE(agent.SetDestination(player));
  // At most 1200 steps of 0.02 s, or 24 s. The straight 12 units less the 1.5 stopping distance
  // would take 3.5 s at speed 3, which leaves ample time for the detour.
  for (int i = 0; i < 60 * 20 && !agent.arrived(); ++i) {
    device.Step(1.0f / 50.0f);
    const glm::vec3 e = enemy.transform().position() - b.center;
    // Only being within both half sizes, 3 and 4, is inside; walking along a wall exceeds one of
    // them.
    ASSERT_FALSE(std::abs(e.x) < b.size.x * 0.5f && std::abs(e.z) < b.size.z * 0.5f) << "through the building";
  }
  EXPECT_TRUE(agent.arrived());
  // Height is left out, and 0.05 is slack on the stopping distance.
  EXPECT_LE(glm::distance(glm::vec2(enemy.transform().position().x, enemy.transform().position().z),
                          glm::vec2(player.x, player.z)),
            1.5f + 0.05f);
}

}  // namespace
}  // namespace vqtest
