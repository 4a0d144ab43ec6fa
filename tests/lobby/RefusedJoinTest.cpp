// A refused device comes back to the menu's join screen with the warning and the
// search running; the version warning names both versions.
#include <gtest/gtest.h>

#include "core/JoinRefusal.hpp"
#include "lobby/DisconnectException.hpp"
#include "lobby/Menu.hpp"
#include "lobby/NetworkDiscovery.hpp"
#include "platform/device/ApplicationInfo.hpp"
#include "platform/device/GraphicsDevice.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "progression/LanguageManager.hpp"
#include "scenes/Discovery.hpp"
#include "scenes/MenuScene.hpp"
#include "support/GameTestbed.hpp"

namespace velquor {
namespace {

TEST(RefusedJoin, TheVersionWarningReadsOwnVersionLineFeedAndTheHostsVersion) {
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(0)};
  vq::Device& device = bed.host();
  vq::Device::Scope scope(device);
  for (const char* language : {"English", "Spanish"}) {
    SCOPED_TRACE(language);
    vq::SystemLanguage::Of(device).SetOverride(language);
    device.scenes().Load(MenuSceneLayout::kMenuSceneName);
    bed.StepFrames(1);
    const std::string expected = LanguageManager::Translate("popup_gv") + std::string(vq::ApplicationInfo::Version()) +
                                 "\n" + LanguageManager::Translate("popup_ttct") + "9.9.9";
    EXPECT_FALSE(LanguageManager::Translate("popup_gv").empty());
    DisconnectException::Instance()->ShowGameVersion("9.9.9");
    EXPECT_EQ(DisconnectException::Instance()->gameVersionText->text, expected);
    EXPECT_TRUE(DisconnectException::Instance()->gameVersionWarning->activeSelf());
  }
}

// A single-player host has no seat to give; the client comes from the menu, is
// refused, and lands where it can pick another game.
TEST(RefusedJoin, ARefusedDeviceLandsOnTheJoinScreenWithTheWarningAndTheSearchRunning) {
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(1)};
  vqtest::SetCapacity(bed, 1);
  ASSERT_TRUE(bed.StartHost());
  vq::Device& device = bed.client(0);
  vq::Device::Scope scope(device);
  vq::GraphicsDevice::Of(device).SetIdentifier(1);
  device.scenes().Load(MenuSceneLayout::kMenuSceneName);
  bed.StepFrames(120);
  Menu::Instance()->JoinSavedServer("host");
  ASSERT_TRUE(bed.StepUntil([&] { return bed.Net(device).clientActive(); }, 120));
  ASSERT_TRUE(bed.StepUntil([&] { return !bed.Net(device).clientActive(); }, 300));
  ASSERT_TRUE(bed.StepUntil([&] { return device.scenes().activeSceneName() == "Menu" && Menu::Instance(); }, 60));
  bed.StepFrames(2);
  Menu& menu = *Menu::Instance();
  const DisconnectException& popups = *DisconnectException::Instance();
  EXPECT_EQ(menu.index(), 3);
  EXPECT_TRUE(menu.join->activeSelf());
  EXPECT_TRUE(menu.mainAnimator->GetBool(Menu::kShowMultiplayerInterface));
  EXPECT_TRUE(popups.gameFullWarning->activeSelf());
  EXPECT_FALSE(popups.gameVersionWarning->activeSelf());
  EXPECT_TRUE(NetworkDiscovery::Instance()->isSearching());
  // Shown once: the reason is spent.
  EXPECT_EQ(DisconnectException::Exception(), Exceptions::None);
}

}  // namespace
}  // namespace velquor
