// The garage screen, the cloud panel and the settings panel as the menu will build
// them: their buttons reach the garage, the cloud and the settings.
#include <gtest/gtest.h>

#include "ProgressionScreens.hpp"
#include "platform/cloud/SavedGames.hpp"
#include "platform/device/Assets.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/Renderable.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Toggle.hpp"
#include "progression/CloudSave.hpp"
#include "progression/LanguageManager.hpp"
#include "progression/PlayerSelect.hpp"
#include "progression/Settings.hpp"
#include "support/TempFolder.hpp"

namespace velquor {
namespace {

// Each test follows one order: the constructor leaves a scene build open with the language table,
// a canvas and a camera in it, the test adds its screen, Built() closes the build, and only then
// are buttons pressed.
class ProgressionScreensTest : public ::testing::Test {
 protected:
  vq::Device dev{"phone"};
  // Declared after dev because it is constructed from it; members are destroyed in reverse, so the
  // scope ends while the device still exists.
  vq::Device::Scope scope{dev};
  vqtest::TempFolder folder;
  vq::GameObject* canvas = nullptr;
  vq::Camera* camera = nullptr;

  ProgressionScreensTest() {
    dev.log().SetEchoInfo(false);
    dev.Get<vq::PreferencesStore>().OpenInMemory();
    vq::SavedGames::Of(dev).SetFolder(folder.path());
    // The expected texts such as "Sign in" are English, so the language must not follow the
    // machine that runs the test.
    vq::SystemLanguage::Of(dev).SetOverride("en");
    vq::Assets::Of(dev).SetRoot(VELQUOR_SOURCE_DIR "/assets");
    dev.BeginBuild();
    auto& manager = dev.CreateObject("LanguageManager").AddComponent<LanguageManager>();
    // An unreadable table leaves the content empty here instead of ending the set-up.
    manager.fileContent = vq::Assets::Of(dev).ReadText(LanguageManager::kTableAsset).value_or("");
    canvas = &dev.CreateObject("MenuCanvas");
    canvas->AddComponent<vq::Canvas>();
    camera = &dev.CreateObject("Main Camera").AddComponent<vq::Camera>();
  }
  // Call it once, after the test's last object is created: it closes the build that the
  // constructor opened, then runs two frames.
  void Built() {
    dev.EndBuild();
    Step(2);
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) dev.Step(1.0f / 60.0f);
  }
  // Both the object and its Button must exist, since neither pointer is checked; a misspelt name
  // crashes the test instead of failing it.
  vq::Button& ButtonNamed(const char* name) { return *dev.FindObject(name)->GetComponent<vq::Button>(); }
};

TEST_F(ProgressionScreensTest, TheGaragesButtonsMoveTheCarouselBuyAndSelect) {
  dev.Get<vq::PreferencesStore>().SetInt("Money", 500);
  PlayerSelect& garage = BuildGarage(dev, *canvas, *camera, nullptr, glm::vec3(0.0f));
  Built();
  EXPECT_EQ(garage.skinHolders.size(), SkinInfos().size());
  EXPECT_TRUE(garage.skinHolders[0]->body) << "the models come from the carousel's template";
  // At the first skin there is nothing further back, so the index stays 0 and does not wrap to the
  // last one.
  ButtonNamed("Previous").Press();
  EXPECT_EQ(garage.index(), 0);
  // Both presses come without a frame between them and both must count: 0 + 2 gives the index 2
  // expected at the end.
  for (int i = 0; i < 2; ++i) ButtonNamed("Next").Press();
  Step(1);
  // Without this check, a skin that was owned from the start would make the purchase below look
  // successful.
  ASSERT_FALSE(garage.centred()->isBought);
  ButtonNamed("Buy").Press();
  Step(1);
  EXPECT_TRUE(garage.centred()->isBought);
  ButtonNamed("Select").Press();
  EXPECT_EQ(PlayerSelect::TargetIndex(), 2);
}

TEST_F(ProgressionScreensTest, TheMenuVehicleWearsTheStoredSkinTurretIncludedBeforeTheGarageIsOpened) {
  // Stored before anything is built, so the look can only come from the preference and not from a
  // press in the garage.
  dev.Get<vq::PreferencesStore>().SetString("SelectedSkin", "Desert");
  vq::GameObject& vehicle = dev.CreateObject("MenuVehicle");
  BuildSkinnedLook(vehicle);
  // The garage's screen is hidden, as the menu keeps it until the garage is opened.
  vq::GameObject& screen = dev.CreateObject("UpgradeAndCustomize", canvas);
  BuildGarage(dev, screen, *camera, &vehicle, glm::vec3(0.0f));
  screen.SetActive(false);
  Built();
  const SkinInfo& desert = SkinInfos()[3];
  // Ties the position 3 to the name stored above, so a reordered skin table stops the test here
  // instead of comparing another skin's colours.
  ASSERT_EQ(desert.name, "Desert");
  // Takes the first object of that name that has a Renderable; returning false ends the visit. A
  // missing part yields -1 in every channel, so the comparison fails without a null access.
  auto colourOf = [&](const char* part) {
    vq::Renderable* found = nullptr;
    vehicle.VisitHierarchy(true, [&](vq::GameObject& o) {
      if (o.name() == part) found = o.GetComponent<vq::Renderable>();
      return found == nullptr;
    });
    return found ? found->colour : glm::vec4(-1.0f);
  };
  EXPECT_EQ(colourOf("Body"), desert.body.colour);
  // The turret takes the colour of the skin's guns, not of its body.
  EXPECT_EQ(colourOf("Turret"), desert.guns.colour);
  EXPECT_EQ(colourOf("Axle"), desert.axle.colour);
  EXPECT_EQ(colourOf("LeftWheel"), desert.wheel.colour);
  EXPECT_EQ(colourOf("RightWheel"), desert.wheel.colour);
}

TEST_F(ProgressionScreensTest, TheCloudPanelsButtonSignsInAndOut) {
  CloudSave& panel = BuildCloudPanel(dev, *canvas);
  Built();
  EXPECT_EQ(panel.connectText->text, "Sign in");
  ButtonNamed("Connect").Press();
  // Twelve frames are 0.2 s of game time, in which the sign-in and the slot's write and read must
  // finish.
  Step(12);
  EXPECT_EQ(panel.connectText->text, "Signed in");
  EXPECT_TRUE(panel.restore->interactable) << "the slot was filled and read back";
  ButtonNamed("Connect").Press();
  // No frame is stepped after the press, so the label has to change within the press itself.
  EXPECT_EQ(panel.connectText->text, "Sign in");
  // The fallback 9 differs from the expected 0, so a key that was never written fails the test.
  EXPECT_EQ(dev.Get<vq::PreferencesStore>().GetInt("CloudSaveEnabled", 9), 0);
}

TEST_F(ProgressionScreensTest, TheSettingsPanelsSwitchesApplyAndStore) {
  Settings& panel = BuildSettingsPanel(dev, *canvas);
  Built();
  ASSERT_TRUE(panel.music);
  EXPECT_TRUE(panel.music->isOn());
  panel.music->SetIsOn(false);  // as a tap does
  EXPECT_EQ(dev.Get<vq::PreferencesStore>().GetInt("Music", 9), 0);
}

}  // namespace
}  // namespace velquor
