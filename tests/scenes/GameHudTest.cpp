#include <gtest/gtest.h>

#include "core/UIReferences.hpp"
#include "platform/runtime/Transform.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Text.hpp"
#include "support/GameTestbed.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

// The wave banner pops up when a wave begins and is gone again two seconds later.
TEST(GameHud, TheWaveBannerShowsOnlyWhileItsAnimationPlays) {
  NetTestbed bed{vqtest::GameTestbedOptions(0)};
  // Waiting for a second player: no wave of the match itself plays the banner here.
  vqtest::SetCapacity(bed, 2);
  ASSERT_TRUE(bed.StartAll());
  vq::Device::Scope scope(bed.host());
  vq::Animator* banner = UIReferences::Instance()->wave.get();
  ASSERT_NE(banner, nullptr);
  const vq::RectNode* node = banner->gameObject().GetComponent<vq::RectNode>();
  EXPECT_EQ(node->ScreenSize(), glm::vec2(0.0f)) << "hidden before the first wave";
  banner->SetTrigger("NewWave");
  bed.StepFrames(60);
  EXPECT_GT(node->ScreenSize().x, 100.0f) << "shown mid-animation";
  const vq::Text* label = nullptr;
  for (vq::Transform* part : banner->transform().children())
    if (const vq::Text* t = part->gameObject().GetComponent<vq::Text>()) label = t;
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->isActiveAndEnabled());
  EXPECT_EQ(label->text, "Round 0") << "the word and the wave's number (none before the first)";
  bed.StepFrames(90);
  EXPECT_EQ(node->ScreenSize(), glm::vec2(0.0f)) << "hidden again after it";
  EXPECT_FALSE(label->isActiveAndEnabled()) << "not even a pixel of its label is drawn";
}

}  // namespace
}  // namespace velquor
