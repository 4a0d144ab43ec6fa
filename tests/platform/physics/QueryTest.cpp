// Line, ray and sphere queries.
#include <glm/gtc/matrix_transform.hpp>

#include "support/PhysicsFixture.hpp"

namespace vqtest {
namespace {

TEST_F(PhysicsTest, LinecastReturnsTheNearestOfTwoColliders) {
  // Made far one first, so the answer does not follow creation order.
  vq::GameObject& far = StaticBox("Far", {0, 0, 10}, {2, 2, 1});
  far.SetTag("Building");
  vq::GameObject& near = StaticBox("Near", {0, 0, 5}, {2, 2, 1});
  near.SetTag("Enemy");
  vq::RaycastHit hit;
  ASSERT_TRUE(world().Linecast({0, 0, 0}, {0, 0, 20}, hit));
  EXPECT_EQ(hit.gameObject(), &near);
  EXPECT_EQ(hit.collider->tag(), "Enemy");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  // From the other side the far one is nearest.
  ASSERT_TRUE(world().Linecast({0, 0, 20}, {0, 0, 0}, hit));
  EXPECT_EQ(hit.gameObject(), &far);
  // A line that stops short hits nothing.
  EXPECT_FALSE(world().Linecast({0, 0, 0}, {0, 0, 4}, hit));
  EXPECT_EQ(hit.collider, nullptr);
  // Masking the near one's layer lets the line through to the far one.
  near.SetLayer(5);
  Step();
  ASSERT_TRUE(world().Linecast({0, 0, 0}, {0, 0, 20}, hit, ~vq::LayerBit(5)));
  EXPECT_EQ(hit.gameObject(), &far);
}

TEST_F(PhysicsTest, RayFindsABodyAndTellsItsRigidbody) {
  vq::GameObject& ball = Ball("Ball", {3, 0, 0});
  vq::RaycastHit hit;
  ASSERT_TRUE(world().Raycast(vq::PhysicsRay{{0, 0, 0}, {1, 0, 0}}, hit, 100.0f));
  EXPECT_EQ(hit.gameObject(), &ball);
  EXPECT_EQ(hit.rigidbody(), ball.GetComponent<vq::Rigidbody>());
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {1, 0, 0}, hit, 2.0f)) << "beyond the ray's reach";
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 0}, hit)) << "no direction, no hit";
}

struct SphereCase {
  const char* name;
  float gap;  // distance from the sphere's centre to the collider's surface
  bool seen;
};

class CheckSphereTest : public PhysicsTest, public ::testing::WithParamInterface<SphereCase> {};

TEST_P(CheckSphereTest, SeesCollidersWithinTheRadiusOnly) {
  const SphereCase& c = GetParam();
  // A box, a ball and a capsule, each `gap` from the query centre in its own direction.
  vq::GameObject& box = StaticBox("Box", {c.gap + 0.5f, 0, 0}, {1, 1, 1});
  vq::GameObject& ball = Ball("Ball", {0, 0, c.gap + 0.5f});
  vq::GameObject& pole = device.CreateObject("Pole");
  pole.transform().SetPosition({-(c.gap + 0.3f), 0, 0});
  pole.AddComponent<vq::CapsuleCollider>(0.3f, 2.0f);
  const int layers[] = {1, 2, 3};
  box.SetLayer(layers[0]);
  ball.SetLayer(layers[1]);
  pole.SetLayer(layers[2]);
  Step();  // layer changes reach the world at the next step
  for (int layer : layers)
    EXPECT_EQ(world().CheckSphere({0, 0, 0}, 2.0f, vq::LayerBit(layer)), c.seen) << "layer " << layer;
  std::vector<vq::Collider*> found;
  EXPECT_EQ(world().OverlapSphere({0, 0, 0}, 2.0f, found), c.seen ? 3 : 0);
  EXPECT_FALSE(world().CheckSphere({0, 0, 0}, 2.0f, vq::LayerBit(7))) << "other layers are not looked at";
}

INSTANTIATE_TEST_SUITE_P(Distances, CheckSphereTest,
                         ::testing::Values(SphereCase{"Inside", 1.9f, true}, SphereCase{"Outside", 2.1f, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PhysicsTest, QueriesSeeTriggersAsTheWorldOrTheCallerSays) {
  StaticBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
  EXPECT_TRUE(world().CheckSphere({0, 0, 0}, 0.5f));
  EXPECT_FALSE(world().CheckSphere({0, 0, 0}, 0.5f, vq::kAllLayers, vq::QueryTriggers::Ignore));
  world().SetQueriesHitTriggers(false);
  EXPECT_FALSE(world().CheckSphere({0, 0, 0}, 0.5f));
  EXPECT_TRUE(world().CheckSphere({0, 0, 0}, 0.5f, vq::kAllLayers, vq::QueryTriggers::Collide));
  vq::RaycastHit hit;
  EXPECT_FALSE(world().Raycast({0, 0, -5}, {0, 0, 1}, hit));
}

TEST_F(PhysicsTest, OverlapSphereReusesTheCallersBuffer) {
  for (int i = 0; i < 5; ++i) StaticBox("Box" + std::to_string(i), {i * 1.5f, 0, 0}, {1, 1, 1});
  std::vector<vq::Collider*> found;
  found.reserve(8);
  found.push_back(nullptr);  // stale content is cleared
  EXPECT_EQ(world().OverlapSphere({0, 0, 0}, 2.2f, found), 2);
  for (auto* c : found) ASSERT_NE(c, nullptr);
  const auto* data = found.data();
  EXPECT_EQ(world().OverlapSphere({3, 0, 0}, 2.2f, found), 3);
  EXPECT_EQ(found.data(), data) << "no new storage for results that fit";
}

TEST_F(PhysicsTest, ScreenPointRayFromAHeadlessCameraHitsWhatIsUnderThePixel) {
  // A camera 10 up and 10 back looking at the origin, 800 x 600 pixels; the game's
  // left-handed convention (+z forward).
  const glm::vec3 eye(0, 10, -10);
  const glm::mat4 view = glm::lookAtLH(eye, glm::vec3(0), glm::vec3(0, 1, 0));
  const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(60.0f), 800.0f / 600.0f, 0.3f, 1000.0f);
  const glm::mat4 vp = projection * view;
  vq::GameObject& target = StaticBox("Target", {0, 0, 0}, {1, 1, 1});
  StaticBox("Right", {4, 0, 0}, {1, 1, 1});
  vq::RaycastHit hit;
  ASSERT_TRUE(world().ScreenPointRaycast(vp, {800, 600}, {400, 300}, hit));
  EXPECT_EQ(hit.gameObject(), &target);
  // Project the right box's centre to the screen and cast back through that pixel.
  const glm::vec4 clip = vp * glm::vec4(4, 0, 0, 1);
  const glm::vec2 pixel((clip.x / clip.w * 0.5f + 0.5f) * 800.0f, (clip.y / clip.w * 0.5f + 0.5f) * 600.0f);
  EXPECT_GT(pixel.x, 400.0f) << "+x shows on the right";
  ASSERT_TRUE(world().ScreenPointRaycast(vp, {800, 600}, pixel, hit));
  EXPECT_EQ(hit.gameObject()->name(), "Right");
  const vq::PhysicsRay ray = vq::PhysicsWorld::ScreenPointToRay(vp, {800, 600}, {400, 300});
  EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
  EXPECT_LT(glm::distance(ray.origin, eye), 0.5f);
}

TEST_F(PhysicsTest, MeshColliderBlocksAndIsHitByRays) {
  // A 10 x 10 floor of two triangles, wound either way.
  vq::GameObject& floor = device.CreateObject("Floor");
  floor.AddComponent<vq::MeshCollider>(std::vector<glm::vec3>{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                                       std::vector<int>{0, 2, 1, 0, 3, 2});
  vq::RaycastHit hit;
  ASSERT_TRUE(world().Raycast({1, 5, 1}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), &floor);
  EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
  vq::GameObject& ball = Ball("Ball", {0, 2, 0});
  ball.GetComponent<vq::Rigidbody>()->SetUseGravity(true);
  Step(100);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
  // Bad indices are skipped, not trusted.
  vq::GameObject& broken = device.CreateObject("Broken");
  broken.AddComponent<vq::MeshCollider>(std::vector<glm::vec3>{{0, 0, 0}}, std::vector<int>{0, 5, -1});
  Step();
}

}  // namespace
}  // namespace vqtest
