// An enemy template's life as every device plays it: the model shown at birth rises
// out of the ground, walks, lunges on an attack and walks on, falls at death (its
// marker hidden, its collider no longer solid) and sinks away.
#include <gtest/gtest.h>

#include "enemies/EnemyAI.hpp"
#include "platform/runtime/Device.hpp"
#include "scenes/EnemyLayout.hpp"
#include "scenes/GameScene.hpp"

namespace velquor {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(EnemyTemplates, EverySizeRisesWalksLungesFallsAndSinks) {
  for (const enemy::SizeSpec& size : enemy::kSizes) {
    SCOPED_TRACE(size.templateName);
    vq::Device device("copy", 5);
    vq::Device::Scope scope(device);
    device.log().SetEcho(false);
    RegisterGameContent(device);
    vq::GameObject* o = device.Instantiate(size.templateName, {3, 0, 3});
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->CompareTag("Enemy"));
    EnemyAI* ai = o->GetComponent<EnemyAI>();
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(static_cast<int>(ai->enemyType), size.enemyType);
    EXPECT_GT(ai->damage, 0);
    EXPECT_GT(ai->pathFindingRate, 0.0f);
    ai->health.Set(10.0f);
    EXPECT_FALSE(ai->skinnedMesh->enabled()) << "hidden until birth";

    device.Step(kFrame);
    EXPECT_TRUE(ai->skinnedMesh->enabled());
    EXPECT_NEAR(ai->body->transform().localPosition().y, -EnemyAI::kBirthDepth, 0.1f);
    int frames = 1;
    while (!ai->initialized && frames < 200) {
      device.Step(kFrame);
      ++frames;
    }
    EXPECT_NEAR(frames * kFrame, EnemyAI::kBirthDepth / EnemyAI::kRiseSpeed, 2.5f * kFrame);
    device.Step(kFrame);
    EXPECT_TRUE(ai->animator->IsInState("Walk"));

    ai->animator->SetTrigger("Attack");
    device.Step(kFrame);
    EXPECT_TRUE(ai->animator->IsInState("Attack"));
    for (int i = 0; i < 40; ++i) device.Step(kFrame);
    EXPECT_TRUE(ai->animator->IsInState("Walk")) << "the lunge is over";

    ai->health.Set(0.0f);
    device.Step(kFrame);  // the death begins after the frame's updates...
    EXPECT_TRUE(ai->isDead);
    device.Step(kFrame);  // ...and the animator takes it up on the next
    EXPECT_TRUE(ai->animator->IsInState("Dead"));
    EXPECT_FALSE(ai->Arrow->activeSelf());
    EXPECT_TRUE(ai->capsuleCollider->isTrigger());
    EXPECT_TRUE(ai->rb->isKinematic());
    for (int i = 0; i < 5 * 60 + 2; ++i) device.Step(kFrame);
    EXPECT_TRUE(ai->deadDust->isPlaying());
    for (int i = 0; i < 100; ++i) device.Step(kFrame);
    EXPECT_FLOAT_EQ(ai->body->transform().localPosition().y, -EnemyAI::kSinkDepth);
  }
}

}  // namespace
}  // namespace velquor
