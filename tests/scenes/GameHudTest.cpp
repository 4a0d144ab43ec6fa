#include <gtest/gtest.h>

#include <algorithm>

#include "core/UIReferences.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/Transform.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/UiDrawList.hpp"
#include "progression/SettingsFlags.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/CameraShake.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/HurtFeedback.hpp"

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

// A label hung in the world (a vehicle's name, an enemy's bar) near the screen's edge
// goes under the heads-up panels, never over the health bar or the counters.
TEST(GameHud, LabelsInTheWorldAreDrawnUnderTheHeadsUpPanels) {
  NetTestbed bed{vqtest::GameTestbedOptions(0)};
  vqtest::SetCapacity(bed, 2);
  ASSERT_TRUE(bed.StartAll());
  bed.StepFrames(10);
  // Headless there is no camera: every world label sits at one screen point instead.
  std::vector<vq::Canvas*> canvases;
  bed.host().FindComponents(canvases);
  for (vq::Canvas* canvas : canvases)
    if (!canvas->isScreenSpace())
      canvas->worldToScreen = [](const glm::vec3&) { return glm::vec3(60.0f, 700.0f, 5.0f); };
  const auto items = vq::CollectUiDrawItems(bed.host());
  std::size_t worldItems = 0;
  std::size_t firstScreenItem = items.size();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].canvas->isScreenSpace()) {
      firstScreenItem = std::min(firstScreenItem, i);
      continue;
    }
    ++worldItems;
    EXPECT_LT(i, firstScreenItem) << "a world label drawn over the heads-up display";
  }
  EXPECT_GT(worldItems, 0u) << "the local vehicle's name is drawn";
  EXPECT_LT(firstScreenItem, items.size()) << "the heads-up display is drawn";
}

// A loss of health flashes the edges (deeper for more) and kicks the camera only when
// the player wants screen shake; a gain does neither; low health pulses the bar.
TEST(GameHud, TheLocalVehiclesLossesFlashKickAndAtLowHealthPulse) {
  NetTestbed bed{vqtest::GameTestbedOptions(0)};
  vqtest::SetCapacity(bed, 2);  // no waves: the test's own losses only
  ASSERT_TRUE(bed.StartAll());
  vq::Device::Scope scope(bed.host());
  HurtFeedback* hurt = bed.host().FindObject("CombatHud")->GetComponent<HurtFeedback>();
  ASSERT_NE(hurt, nullptr);
  Health& health = *Health::Instance();
  CameraShake& shake = *CameraShake::Instance();
  const vq::UiImage& edges = *hurt->edgeFlash;
  SettingsFlags& flags = SettingsFlags::Current();
  bed.StepFrames(2);
  EXPECT_EQ(edges.colour.a, 0.0f);

  flags.ScreenShakeEnabled = false;
  health.TakeHealth(5);
  bed.StepFrames(1);
  const float small = edges.colour.a;
  EXPECT_GT(small, 0.3f);
  EXPECT_FALSE(shake.shaking()) << "no screen shake wanted: no kick";
  bed.StepFrames(40);
  EXPECT_EQ(edges.colour.a, 0.0f) << "faded within a second";

  flags.ScreenShakeEnabled = true;
  health.TakeHealth(25);
  bed.StepFrames(1);
  EXPECT_GT(edges.colour.a, small + 0.2f) << "a bigger loss flashes deeper";
  EXPECT_TRUE(shake.shaking());
  bed.StepFrames(40);
  EXPECT_FALSE(shake.shaking()) << "a kick, not a quake";

  health.currentHealth = 100;  // a gain (a heal) is no hurt
  bed.StepFrames(1);
  EXPECT_EQ(edges.colour.a, 0.0f);

  vq::UiImage& bar = *UIReferences::Instance()->healthBar;
  const glm::vec4 normal = bar.colour;
  health.TakeHealth(75);  // 25 left of 100
  bool changed = false;
  for (int f = 0; f < 30; ++f) {
    bed.StepFrames(1);
    changed = changed || bar.colour != normal;
  }
  EXPECT_TRUE(hurt->pulsing());
  EXPECT_TRUE(changed) << "the bar pulses";
  health.currentHealth = 80;
  bed.StepFrames(1);
  EXPECT_FALSE(hurt->pulsing());
  EXPECT_EQ(bar.colour, normal) << "and is itself again once healed";
}

}  // namespace
}  // namespace velquor
