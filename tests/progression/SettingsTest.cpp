// Settings applied at start and from the panel, the stand-alone shadow switch, the
// first start's frame-rate test and the frame-rate counter.
#include <string>

#include "ProgressionFixture.hpp"
#include "platform/audio/DeviceAudio.hpp"
#include "platform/runtime/QualitySettings.hpp"
#include "progression/AutoQuality.hpp"
#include "progression/FpsCounter.hpp"
#include "progression/ProgressionStartUp.hpp"
#include "progression/Settings.hpp"
#include "progression/SettingsFlags.hpp"
#include "progression/ShadowToggle.hpp"

namespace velquor {
namespace {

// Reads back what the settings changed (mixer levels, shadow quality) and can build a settings
// panel by hand. The flags and stored keys are checked in the tests themselves.
class SettingsTest : public vqtest::ProgressionFixture {
 protected:
  // The level starts at 123, which no test expects, so a lookup that leaves it untouched can't
  // pass for a real level.
  float Mixer(const char* parameter) {
    float db = 123.0f;
    EXPECT_TRUE(vq::DeviceAudio::Of(dev).mixer().GetFloat(parameter, db));
    return db;
  }
  bool ShadowsOn() { return vq::QualitySettings::Of(dev).shadows == vq::QualitySettings::Shadows::HardOnly; }

  // Assigns the switches before the build ends, then runs one frame. Callers rely on the switches
  // already showing the stored or default choices when this returns.
  Settings& MakePanel() {
    dev.BeginBuild();
    vq::GameObject& panel = dev.CreateObject("SettingsPanel");
    auto& settings = panel.AddComponent<Settings>();
    auto toggle = [&](const char* name) {
      return vq::Ref<vq::Toggle>(dev.CreateObject(name, &panel).AddComponent<vq::Toggle>());
    };
    settings.music = toggle("Music");
    settings.sounds = toggle("Sounds");
    settings.shadows = toggle("Shadows");
    settings.vibration = toggle("Vibration");
    settings.screenShake = toggle("ScreenShake");
    settings.hideJoystick = toggle("HideJoystick");
    settings.damageNumbers = toggle("DamageNumbers");
    dev.EndBuild();
    Step();
    return settings;
  }
};

TEST_F(SettingsTest, AFreshStoreMeansFullSoundShadowsShakeAndVibrationOnAndJoysticksWithTheirBase) {
  // Taken before the start-up call and read again after it, so the settings must change this
  // shared object in place.
  const SettingsFlags& flags = dev.Get<SettingsFlags>();
  EXPECT_FALSE(flags.ScreenShakeEnabled) << "nothing is on before the settings are applied";
  ProgressionStartUp(dev);
  EXPECT_EQ(Mixer("Music"), 0.0f);
  EXPECT_EQ(Mixer("Sounds"), 0.0f);
  EXPECT_TRUE(ShadowsOn());
  EXPECT_TRUE(flags.VibrationEnabled);
  EXPECT_TRUE(flags.ScreenShakeEnabled);
  EXPECT_FALSE(flags.HideJoystick);
  EXPECT_TRUE(flags.DamageNumbersEnabled);
  EXPECT_FALSE(store().HasKey("Music")) << "applying at start stores nothing";
}

TEST_F(SettingsTest, StoredChoicesApplyAtStartWithoutThePanel) {
  // "Music" 2 is not 1, so it reads as off.
  store().SetInt("Music", 2);
  // Shadows, Vibration and DamageNumbers are stored against their default of on, and HideJoystick
  // against its default of off, so falling back to defaults would fail here.
  store().SetInt("Shadows", 0);
  store().SetInt("ScreenShake", 1);
  store().SetInt("Vibration", 0);
  store().SetInt("HideJoystick", 1);
  store().SetInt("DamageNumbers", 0);
  ProgressionStartUp(dev);
  EXPECT_EQ(Mixer("Music"), -80.0f);
  EXPECT_FALSE(ShadowsOn());
  const SettingsFlags& flags = dev.Get<SettingsFlags>();
  EXPECT_TRUE(flags.ScreenShakeEnabled);
  EXPECT_FALSE(flags.VibrationEnabled);
  EXPECT_TRUE(flags.HideJoystick);
  EXPECT_FALSE(flags.DamageNumbersEnabled);
}

TEST_F(SettingsTest, SwitchingMusicOffSilencesItAndStoresZeroAndBackOnStoresOne) {
  Settings& panel = MakePanel();
  EXPECT_TRUE(panel.music->isOn());
  // Moves the switch without firing its change event, so the effects checked below come from the
  // explicit ApplyChanges call.
  panel.music->SetIsOnWithoutNotify(false);
  panel.ApplyChanges();
  EXPECT_EQ(Mixer("Music"), -80.0f);
  EXPECT_EQ(Mixer("Sounds"), 0.0f);
  EXPECT_EQ(store().GetInt("Music", 9), 0);
  // Sounds was never touched, yet its key is written: applying stores the other switches too. The
  // fallback of 9 tells a missing key from a stored 0 or 1.
  EXPECT_EQ(store().GetInt("Sounds", 9), 1);
  panel.music->SetIsOnWithoutNotify(true);
  panel.ApplyChanges();
  EXPECT_EQ(Mixer("Music"), 0.0f);
  EXPECT_EQ(store().GetInt("Music", 9), 1);
}

TEST_F(SettingsTest, TheDamageNumbersSwitchStoresItsKeyAndTurnsTheFlag) {
  Settings& panel = MakePanel();
  const SettingsFlags& flags = dev.Get<SettingsFlags>();
  EXPECT_TRUE(panel.damageNumbers->isOn()) << "on for a new player";
  EXPECT_TRUE(flags.DamageNumbersEnabled);
  panel.damageNumbers->SetIsOnWithoutNotify(false);
  panel.ApplyChanges();
  EXPECT_FALSE(flags.DamageNumbersEnabled);
  EXPECT_EQ(store().GetInt("DamageNumbers", 9), 0);
  EXPECT_EQ(store().GetInt("ScreenShake", 9), 1) << "the other switches keep theirs";
}

TEST_F(SettingsTest, TheShadowToggleKeepsToItsOwnKey) {
  dev.BeginBuild();
  vq::GameObject& o = dev.CreateObject("ShadowToggle");
  auto& toggle = o.AddComponent<ShadowToggle>();
  toggle.toggle = o.AddComponent<vq::Toggle>();
  dev.EndBuild();
  Step();
  EXPECT_FALSE(ShadowsOn()) << "\"Shadow\" is off by default";
  // Unlike the start-up path, this component writes its key on its first frame, even when the
  // value is only the default.
  EXPECT_EQ(store().GetInt("Shadow", 9), 0);
  toggle.toggle->SetIsOnWithoutNotify(true);
  toggle.OnValueChange();
  EXPECT_TRUE(ShadowsOn());
  EXPECT_EQ(store().GetInt("Shadow", 9), 1);
  EXPECT_FALSE(store().HasKey("Shadows"));
}

class AutoQualityTest : public SettingsTest {
 protected:
  // Plays about the given number of seconds at a steady rate. The frame count is cut to whole
  // frames per second: 34.5 gives 68 frames of 1/34.5 s, or 1.97 s, which must still be long
  // enough for the test to reach its verdict.
  void RunTest(float fps, int seconds = 2) {
    dev.BeginBuild();
    dev.CreateObject("AutoQuality").AddComponent<AutoQuality>();
    dev.EndBuild();
    for (int i = 0; i < static_cast<int>(fps) * seconds; ++i) dev.Step(1.0f / fps);
  }
};

TEST_F(AutoQualityTest, AFirstRunBelow35FramesASecondTurnsShadowsOffAndAt35LeavesThem) {
  // 34.5 and 35.5 sit on either side of the limit. 3 frames a second covers very long frames, with
  // only six steps in the whole run.
  const struct {
    float fps;  // each sample truncates: 34.5 frames a second samples as 34
    bool shadows;
  } cases[] = {{34.5f, false}, {35.5f, true}, {60.0f, true}, {3.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("fps " + std::to_string(c.fps));
    store().OpenInMemory();
    // The cases share one device, so the store and the shadow quality are both reset. Otherwise
    // the stored FirstTime of 0 would skip the later cases, and shadows turned off by the first
    // would stay off.
    vq::QualitySettings::Of(dev).shadows = vq::QualitySettings::Shadows::HardOnly;
    RunTest(c.fps);
    EXPECT_EQ(ShadowsOn(), c.shadows);
    // The fallback of 1 accepts a missing key as on, so this doesn't require a write when shadows
    // are kept.
    EXPECT_EQ(store().GetInt("Shadows", 1), c.shadows ? 1 : 0);
    EXPECT_EQ(store().GetInt("FirstTime", 1), 0);
  }
}

TEST_F(AutoQualityTest, ThePanelsShadowSwitchIsTurnedOffWhenThePanelIsThere) {
  // The panel must exist before the test runs, since the result has to go through its switch and
  // not just to the store.
  Settings& panel = MakePanel();
  RunTest(20.0f);
  EXPECT_FALSE(panel.shadows->isOn());
  EXPECT_FALSE(ShadowsOn());
  EXPECT_EQ(store().GetInt("Shadows", 1), 0);
  EXPECT_EQ(store().GetInt("Music", 9), 1) << "the panel stored them all together";
}

TEST_F(AutoQualityTest, ASecondRunNeverTestsAgain) {
  // At 10 frames a second a first run would turn shadows off, so shadows still on and no stored
  // key show that the test was skipped.
  store().SetInt("FirstTime", 0);
  RunTest(10.0f);
  EXPECT_TRUE(ShadowsOn());
  EXPECT_FALSE(store().HasKey("Shadows"));
}

TEST_F(SettingsTest, TheFrameRateCounterRefreshesOnceASecondOfRealTime) {
  dev.BeginBuild();
  vq::GameObject& o = dev.CreateObject("Fps");
  auto& counter = o.AddComponent<FpsCounter>();
  counter._fpsText = o.AddComponent<vq::Text>();
  dev.EndBuild();
  // The first frame is shown at once: 1 / 0.02 is 50.
  dev.Step(0.02f);
  EXPECT_EQ(counter._fpsText->text, "FPS: 50");
  dev.Step(0.3f);  // within the second: unchanged
  EXPECT_EQ(counter._fpsText->text, "FPS: 50");
  dev.clock().SetTimeScale(0.0f);  // paused: real time still counts
  // Real time reaches 0.62, 0.92 and then 1.22 seconds, so only the third step is a full second
  // past the refresh at 0.02. It shows 1 / 0.3, which is 3.33, cut to 3.
  for (int i = 0; i < 3; ++i) dev.Step(0.3f);
  EXPECT_EQ(counter._fpsText->text, "FPS: 3");
}

}  // namespace
}  // namespace velquor
