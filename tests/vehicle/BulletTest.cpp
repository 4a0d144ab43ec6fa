#include <gtest/gtest.h>

#include "platform/physics/Rigidbody.hpp"
#include "scenes/ArenaLayout.hpp"
#include "scenes/GunLayout.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/Bullet.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

struct Range : ::testing::Test {
  NetTestbed bed{vqtest::GameTestbedOptions(0)};
  void SetUp() override { ASSERT_TRUE(bed.StartAll()); }
  // A bullet of `templateName` at `distanceToWall` from the east wall's inner face,
  // flying at the wall.
  vq::Ref<Bullet> Fire(const char* templateName, float distanceToWall, float z) {
    vq::Device::Scope scope(bed.host());
    const glm::vec3 start{arena::kHalfSize - distanceToWall, gun::kTurretHeight, z};
    vq::GameObject* made = bed.host().Instantiate(templateName, start);
    Bullet* bullet = made ? made->GetComponent<Bullet>() : nullptr;
    if (bullet) bullet->direction = {1.0f, 0.0f, 0.0f};
    return vq::Ref<Bullet>(bullet);
  }
};

// Each weapon's bullet speeds up along its direction to the cap: 2 units a second per
// physics step, 8 after 4 steps.
TEST_F(Range, EveryBulletFliesAlongItsDirectionUnderTheSpeedCap) {
  for (const gun::BulletLook& look : gun::kBullets) {
    SCOPED_TRACE(look.templateName);
    vq::Ref<Bullet> bullet = Fire(look.templateName, 8.0f, 5.0f);
    ASSERT_TRUE(bullet);
    bed.StepFrames(12);
    ASSERT_FALSE(bullet->ended());
    const glm::vec3 v = bullet->rb->velocity();
    EXPECT_NEAR(v.x, Bullet::kMaxSpeed, 1e-3f);
    EXPECT_NEAR(v.y, 0.0f, 1e-3f);
    EXPECT_NEAR(v.z, 0.0f, 1e-3f);
    vq::Device::Scope scope(bed.host());
    bed.host().Destroy(bullet->gameObject());
  }
}

// A bullet that hits a wall before its firing sound has ended lingers unseen, no
// longer colliding and at rest, until the sound (and its hit spark) end; then it goes.
TEST_F(Range, ABulletEndsAtTheWallAndGoesWhenItsFiringSoundIsOver) {
  vq::Ref<Bullet> bullet = Fire(gun::kBullets[0].templateName, 0.5f, -5.0f);
  ASSERT_TRUE(bullet);
  ASSERT_TRUE(bed.StepUntil([&] { return !bullet || bullet->ended(); }, 30));
  ASSERT_TRUE(bullet) << "it ends before it goes";
  ASSERT_TRUE(bullet->shootSound->isPlaying());
  EXPECT_LT(bullet->transform().position().x, arena::kHalfSize);
  EXPECT_FALSE(bullet->meshRenderer->enabled());
  EXPECT_FALSE(bullet->sphereCollider->enabled());
  EXPECT_TRUE(bullet->rb->isKinematic());
  // It also waits for its hit spark, which may outlast the sound.
  while (bullet && (bullet->shootSound->isPlaying() || bullet->hitSpark->isPlaying())) bed.StepFrames(1);
  bed.StepFrames(2);
  EXPECT_FALSE(bullet);
}

}  // namespace
}  // namespace velquor
