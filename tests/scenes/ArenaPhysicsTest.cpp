// The game scene's arena as the physics world sees it.
#include <glm/gtc/constants.hpp>

#include "support/PhysicsFixture.hpp"
#include "scenes/Arena.hpp"
#include "scenes/ArenaLayout.hpp"

namespace vqtest {
namespace {

namespace arena = velquor::arena;

class ArenaTest : public PhysicsTest {
 protected:
  // The base class has set up the device by the time this body runs, so the arena can be built
  // into it.
  ArenaTest() { objects = velquor::BuildArena(device); }
  velquor::ArenaObjects objects;
};

TEST_F(ArenaTest, WallIsClosedAllRound) {
  vq::RaycastHit hit;
  // 72 rays stand 5 degrees apart, starting along z.
  for (int i = 0; i < 72; ++i) {
    const float a = glm::two_pi<float>() * static_cast<float>(i) / 72.0f;
    const glm::vec3 dir(std::sin(a), 0.0f, std::cos(a));
    // From the middle, every direction ends on a wall or a building.
    ASSERT_TRUE(world().Raycast({0, 1, 0}, dir, hit, 100.0f,
                                vq::LayerBit(arena::kLayerWall) | vq::LayerBit(arena::kLayerBuilding)))
        << "open towards " << dir.x << "," << dir.z;
    // The corners are the furthest points of a square, at half its side times the root of two; a
    // hit beyond that would lie outside the wall.
    EXPECT_LE(glm::length(glm::vec2(hit.point.x, hit.point.z)), arena::kHalfSize * std::sqrt(2.0f) + 0.01f);
  }
  // A ball rolled hard at a corner stays inside.
  vq::GameObject& ball = Ball("Ball", {0, 1, 0}, 0.3f);
  // 40 on each axis is about 57 along the diagonal, fast enough to test whether a body can slip
  // through where two walls meet.
  ball.GetComponent<vq::Rigidbody>()->SetVelocity({40, 0, 40});
  Step(200);
  EXPECT_LT(std::abs(ball.transform().position().x), arena::kHalfSize);
  EXPECT_LT(std::abs(ball.transform().position().z), arena::kHalfSize);
}

TEST_F(ArenaTest, SpawnPointsAreManyFreeAndSpreadOut) {
  const auto points = velquor::ArenaSpawnPoints();
  ASSERT_GE(points.size(), 12u);
  EXPECT_EQ(objects.spawnPoints.size(), points.size());
  int quadrants[4] = {0, 0, 0, 0};
  for (const glm::vec3& p : points) {
    EXPECT_GT(glm::length(p), 1e-3f) << "the origin means no free point";
    EXPECT_FALSE(world().CheckSphere(p, arena::kSpawnCheckRadius, arena::kSpawnBlockMask))
        << "blocked at " << p.x << "," << p.z;
    // x adds 1 and z adds 2, so (5, -3) counts in quadrant 1 and (-4, 6) in quadrant 2.
    quadrants[(p.x >= 0 ? 1 : 0) + (p.z >= 0 ? 2 : 0)]++;
  }
  for (int q : quadrants) EXPECT_GE(q, 2);
  // An enemy standing on a point blocks it.
  vq::GameObject& enemy = Ball("Enemy", points[0]);
  // The layer is what the spawn mask looks at, so it is set before the step and the check.
  enemy.SetLayer(arena::kLayerEnemy);
  Step();
  EXPECT_TRUE(world().CheckSphere(points[0], arena::kSpawnCheckRadius, arena::kSpawnBlockMask));
}

TEST_F(ArenaTest, BuildingsAreTaggedWithTwoLooksAndBlockTheCameraLine) {
  ASSERT_GE(objects.buildings.size(), 3u);
  for (const auto& b : objects.buildings) {
    ASSERT_TRUE(b);
    EXPECT_EQ(b->tag(), "Building");
    ASSERT_EQ(b->transform().childCount(), 2u);
    // The first look is on and the second off when the arena is built.
    EXPECT_TRUE(b->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_FALSE(b->transform().GetChild(1)->gameObject().activeSelf());
  }
  // A line from above and behind the first building down to the ground in front of it.
  const glm::vec3 centre = arena::kBuildings[0].center;
  vq::RaycastHit hit;
  // The line drops 20 over a run of 21 and passes the centre about 5.7 up. No layer mask is given,
  // so whatever it meets first must be the building.
  ASSERT_TRUE(world().Linecast(centre + glm::vec3(0, 20, -15), centre + glm::vec3(0, 0, 6), hit));
  EXPECT_EQ(hit.collider->tag(), "Building");
}

TEST_F(ArenaTest, StonesStayPutUntilAVehicleEntersTheirZone) {
  ASSERT_FALSE(objects.stones.empty());
  vq::GameObject& stone = *objects.stones[0];
  auto* rb = stone.GetComponent<vq::Rigidbody>();
  ASSERT_NE(rb, nullptr);
  // While kinematic, the stone is not moved by gravity or by contacts.
  EXPECT_TRUE(rb->isKinematic());
  // The stone's behaviour frees it when a "Player" enters the zone.
  struct FreeOnPlayer : vq::Component {
    int entries = 0;
    void OnTriggerEnter(vq::Collider& other) override {
      // Other colliders return before the count, so entries holds vehicles alone.
      if (!other.CompareTag("Player")) return;
      ++entries;
      gameObject().GetComponent<vq::Rigidbody>()->SetKinematic(false);
    }
  };
  auto& behaviour = stone.AddComponent<FreeOnPlayer>();
  Step(5);
  EXPECT_EQ(behaviour.entries, 0) << "ground, walls and other zones do not count";
  // Taken while the stone is still kinematic, so it is the place the later push is measured from.
  const glm::vec3 start = stone.transform().position();
  vq::GameObject& car = Ball("Car", start + glm::vec3(-6, 0, 0), 0.5f, 50.0f);
  // The behaviour goes by the tag; without it the car would enter the zone and free nothing.
  car.SetTag("Player");
  car.SetLayer(arena::kLayerPlayer);
  car.GetComponent<vq::Rigidbody>()->SetVelocity({6, 0, 0});
  Step(90);
  // Exactly one: moving on inside the zone must not count as entering again.
  EXPECT_EQ(behaviour.entries, 1);
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_GT(stone.transform().position().x, start.x + 0.2f) << "pushed";
}

}  // namespace
}  // namespace vqtest
