#include <gtest/gtest.h>

#include "core/SyncTransform.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {
namespace {

// A copy on a device that neither owns nor hosts the object: every frame it smooths
// towards the published pose.
struct RemoteCopy {
  vq::Device dev{"client"};
  vq::Device::Scope scope{dev};
  vq::GameObject& object = dev.CreateObject("copy");
  SyncTransform& sync = object.AddComponent<SyncTransform>();

  RemoteCopy() {
    sync.target = object;
    object.transform().SetPosition({1, 0, 1});
  }
  void Frame() { dev.Step(1.0f / 60.0f); }
  glm::vec3 position() const { return object.transform().position(); }
};

TEST(SyncTransformMovement, StaysAtItsSpawnPoseUntilAValueArrives) {
  RemoteCopy c;
  const glm::quat spawnRotation = vq::YawRotation(30.0f);
  c.object.transform().SetRotation(spawnRotation);
  for (int i = 0; i < 10; ++i) c.Frame();
  EXPECT_EQ(c.position(), glm::vec3(1, 0, 1));
  EXPECT_NEAR(glm::dot(c.object.transform().rotation(), spawnRotation), 1.0f, 1e-6f);
}

struct MoveCase {
  const char* name;
  glm::vec3 published;
  bool snaps;  // reaches the published position in one frame
};

class SyncTransformMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SyncTransformMove, SnapsFarMovesAndGlidesNearOnes) {
  const MoveCase& c = GetParam();
  RemoteCopy copy;
  const glm::quat published = vq::YawRotation(90.0f);
  copy.sync.networkPosition.Set(c.published);
  copy.sync.networkRotation.Set(published);
  copy.Frame();
  const float left = glm::distance(copy.position(), c.published);
  if (c.snaps) {
    EXPECT_LT(left, 1e-4f);
    // The snap takes the rotation with it.
    EXPECT_NEAR(std::abs(glm::dot(copy.object.transform().localRotation(), published)), 1.0f, 1e-4f);
  } else {
    EXPECT_GT(left, 0.5f);                                         // no snap
    EXPECT_LT(left, glm::distance(glm::vec3(1, 0, 1), c.published));  // but on its way
    for (int i = 0; i < 120; ++i) copy.Frame();
    EXPECT_LT(glm::distance(copy.position(), c.published), 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Distances, SyncTransformMove,
                         ::testing::Values(MoveCase{"teleport_10_units", {11, 0, 1}, true},
                                           MoveCase{"just_over_7_07", {1, 0, 8.08f}, true},
                                           MoveCase{"move_5_units", {6, 0, 1}, false},
                                           MoveCase{"just_under_7_07", {1, 0, 8.05f}, false}),
                         [](const ::testing::TestParamInfo<MoveCase>& p) { return std::string(p.param.name); });

TEST(SyncTransformMovement, RotationIsNotCarriedWhenSwitchedOffOrIdentity) {
  RemoteCopy c;
  const glm::quat start = vq::YawRotation(45.0f);
  c.object.transform().SetRotation(start);
  c.sync.networkRotation.Set(vq::IdentityRotation());
  c.Frame();
  EXPECT_NEAR(glm::dot(c.object.transform().rotation(), start), 1.0f, 1e-6f);

  c.sync.syncRotation = false;
  c.sync.networkRotation.Set(vq::YawRotation(-90.0f));
  for (int i = 0; i < 30; ++i) c.Frame();
  EXPECT_NEAR(glm::dot(c.object.transform().rotation(), start), 1.0f, 1e-6f);
}

TEST(SyncTransformMovement, AFarSnapBeforeAnyRotationKeepsAValidRotation) {
  // The all-zero "nothing published" rotation is not a rotation: a snap must not
  // write it into the node.
  RemoteCopy c;
  c.sync.networkPosition.Set({20, 0, 0});
  c.Frame();
  const glm::quat q = c.object.transform().rotation();
  EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
  EXPECT_NEAR(c.position().x, 20.0f, 1e-4f);
}

}  // namespace
}  // namespace velquor
