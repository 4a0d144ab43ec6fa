// The first match's hint on how to play: shown on a device's first match until its
// first wave is over, then never again ("HintShown"); a match left before the first
// wave shows it again. Its line, and the pause menu's, follow the controls in use.
#include <gtest/gtest.h>

#include "core/GameState.hpp"
#include "core/Pause.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "platform/input/Input.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "round/DeathMenu.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/ControlsLine.hpp"
#include "vehicle/FirstMatchHint.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

struct Hint : ::testing::Test {
  NetTestbed bed{vqtest::GameTestbedOptions(0)};
  vq::Device& host = bed.host();
  vq::Device::Scope scope{host};

  void SetUp() override { vq::SystemLanguage::Of(host).SetOverride("English"); }
  void StartMatch() {
    ASSERT_TRUE(bed.StartAll());
    bed.StepFrames(3);
  }
  void LeaveMatch() {
    DeathMenu::instance()->Home();
    ASSERT_TRUE(bed.StepUntil([&] { return host.scenes().activeSceneName() == "Menu"; }, 120));
    bed.StepFrames(3);
  }
  FirstMatchHint& hint() { return *host.FindComponent<FirstMatchHint>(); }
  bool Shown() { return hint().hint->activeSelf(); }
  void SetWave(int wave) {
    GameState::Instance()->waves.Set(wave);
    bed.StepFrames(2);
  }
  int Stored() { return host.Get<vq::PreferencesStore>().GetInt("HintShown", -1); }
  // The label of the ControlsLine under an object named `under` ("FirstMatchHint", "Pause").
  std::string LineUnder(const std::string& under) {
    for (ControlsLine* line : host.FindComponents<ControlsLine>()) {
      const vq::Transform* t = &line->transform();
      while (t && t->gameObject().name() != under) t = t->parent();
      if (t) return line->label->text;
    }
    return "<none>";
  }
};

TEST_F(Hint, TheFirstMatchShowsItUntilTheFirstWaveIsOverAndNoLaterMatchDoes) {
  StartMatch();
  EXPECT_TRUE(Shown());
  SetWave(1);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Stored(), -1);
  SetWave(2);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Stored(), 1);
  LeaveMatch();
  StartMatch();
  EXPECT_FALSE(Shown());
}

TEST_F(Hint, AMatchLeftBeforeItsFirstWaveShowsItAgainOneLeftDuringItDoesNot) {
  StartMatch();
  SetWave(0);
  LeaveMatch();
  EXPECT_EQ(Stored(), -1);
  StartMatch();
  EXPECT_TRUE(Shown());
  SetWave(1);
  LeaveMatch();
  EXPECT_EQ(Stored(), 1);
  StartMatch();
  EXPECT_FALSE(Shown());
}

TEST_F(Hint, TheLinesTellTheControlsInUse) {
  StartMatch();
  bed.StepFrames(60);
  Pause::Instance()->canPause = true;
  Pause::Instance()->PauseGame();
  struct Case {
    vq::InputDevice used;
    const char* line;  // one control a line
  };
  for (const Case& c : {
           Case{vq::InputDevice::None, "Drive: WASD or arrows\nAim: mouse or IJKL\nFire: click or Space"},
           Case{vq::InputDevice::Touch, "Drive: drag on the left half\nAim and fire: drag on the right half"},
           Case{vq::InputDevice::Gamepad, "Drive: left stick\nAim and fire: right stick\nFire: right trigger"},
           Case{vq::InputDevice::Mouse, "Drive: WASD or arrows\nAim: mouse or IJKL\nFire: click or Space"},
       }) {
    vq::Input::Of(host).NoteUsed(c.used);
    bed.StepFrames(1);
    EXPECT_EQ(LineUnder("FirstMatchHint"), c.line);
    EXPECT_EQ(LineUnder("Pause"), c.line);
  }
}

}  // namespace
}  // namespace velquor
