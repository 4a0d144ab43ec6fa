#include <gtest/gtest.h>

#include "core/UIReferences.hpp"
#include "platform/ui/RectNode.hpp"
#include "support/GameTestbed.hpp"

namespace velquor {
namespace {

using vq::testing::NetTestbed;

// The wave banner pops up when a wave begins and is gone again two seconds later.
TEST(GameHud, TheWaveBannerShowsOnlyWhileItsAnimationPlays) {
  NetTestbed bed{testing::GameTestbedOptions(0)};
  ASSERT_TRUE(bed.StartAll());
  vq::Device::Scope scope(bed.host());
  vq::Animator* banner = UIReferences::Instance()->wave.get();
  ASSERT_NE(banner, nullptr);
  const vq::RectNode* node = banner->gameObject().GetComponent<vq::RectNode>();
  EXPECT_EQ(node->ScreenSize(), glm::vec2(0.0f)) << "hidden before the first wave";
  banner->SetTrigger("NewWave");
  bed.StepFrames(60);
  EXPECT_GT(node->ScreenSize().x, 100.0f) << "shown mid-animation";
  bed.StepFrames(90);
  EXPECT_EQ(node->ScreenSize(), glm::vec2(0.0f)) << "hidden again after it";
}

}  // namespace
}  // namespace velquor
