// The match state on the heads-up display: the wave banner, the rolling enemies
// counter, the instant-kill period and the lifting of the loading cover.
#include <gtest/gtest.h>

#include "EnemyTestbed.hpp"
#include "core/UIReferences.hpp"
#include "platform/runtime/Animator.hpp"

namespace velquor {
namespace {

using vqtest::EnemyMatch;
using vqtest::WaveSettings;

// Steps a match whose waves bring no enemies and checks that the display and sound follow the
// match state, both on the host and on a client. The tests change the spawner's count or the
// state's flags directly and then read what the following frames show. Instance() answers for the
// device whose scope is open, so a Device::Scope comes before each such lookup. The last test has
// no match and drives a single device by itself.
WaveSettings NoEnemies(int clients) {
  WaveSettings w;
  w.waves = false;
  w.clients = clients;
  return w;
}

std::string EnemiesText(vq::Device& device) {
  vq::Device::Scope scope(device);
  return UIReferences::Instance()->enemiesText->text;
}

TEST(MatchState, TheFirstWaveShowsItsBannerOnEveryDevice) {
  EnemyMatch m(NoEnemies(1));
  ASSERT_TRUE(m.started);
  // Waits on the client's wave number, which comes from the host, so both devices have reached
  // wave 1 when the loop reads them.
  ASSERT_TRUE(m.bed.StepUntil([&] { return m.state(m.bed.client(0)).waves.value() == 1; }, 300));
  for (const auto& d : m.bed.devices()) {
    vq::Device::Scope scope(*d);
    SCOPED_TRACE(d->name());
    EXPECT_EQ(UIReferences::Instance()->waveText->text, ":1");
    const auto& fired = UIReferences::Instance()->wave->firedTriggers();
    // Exactly one trigger: a banner started twice for the same wave would fail.
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "NewWave"), 1);
    EXPECT_TRUE(GameState::Instance()->waveSound->isPlaying()) << "the horn";
    EXPECT_TRUE(GameState::Instance()->loaded()) << "the cover lifted once the vehicle was here";
  }
}

TEST(MatchState, TheEnemiesCounterRollsUpByThreeAndDownByFourAFrame) {
  EnemyMatch m(NoEnemies(0));
  ASSERT_TRUE(m.started);
  // Past the first wave's start, whose spawning resets the counts.
  ASSERT_TRUE(m.bed.StepUntil([&] { return m.state(m.host()).waves.value() == 1; }, 300));
  m.bed.StepFrames(70);
  EnemySpawner& spawner = m.spawner();
  // Climbing by 3 reaches 30 in ten frames, and the eleventh shows that the counter stops there.
  spawner.enemiesToSpawn = 30;
  std::vector<std::string> up;
  for (int i = 0; i < 11; ++i) {
    m.bed.StepFrames(1);
    up.push_back(EnemiesText(m.host()));
  }
  EXPECT_EQ(up, (std::vector<std::string>{":3", ":6", ":9", ":12", ":15", ":18", ":21", ":24", ":27", ":30", ":30"}));
  // Falling by 4 gives 2 after seven frames. The eighth must stop at 0 and not go on to -2, and
  // the ninth holds it.
  spawner.enemiesToSpawn = 0;
  std::vector<std::string> down;
  for (int i = 0; i < 9; ++i) {
    m.bed.StepFrames(1);
    down.push_back(EnemiesText(m.host()));
  }
  EXPECT_EQ(down, (std::vector<std::string>{":26", ":22", ":18", ":14", ":10", ":6", ":2", ":0", ":0"}));
}

TEST(MatchState, InstantKillLastsTenSecondsDisappearsFromSevenAndASecondPickupRestartsIt) {
  EnemyMatch m(NoEnemies(1));
  ASSERT_TRUE(m.started);
  GameState& host = m.state(m.host());
  vq::Animator* indicator = host.instantKillIndicator->GetComponent<vq::Animator>();
  // The time is set back to zero along with the flag. On a second pickup the flag is already true,
  // so the reset is what gives it a full period.
  auto pickUp = [&] {
    vq::Device::Scope scope(m.host());
    host.killTime.Set(0.0f);
    host.instantKill.Set(true);
  };
  pickUp();
  m.bed.StepFrames(6 * 60);
  EXPECT_TRUE(indicator->GetBool("InstantKill"));
  EXPECT_FALSE(indicator->GetBool("Disappear"));
  EXPECT_TRUE(m.state(m.bed.client(0)).instantKill.value());
  m.bed.StepFrames(90);  // 7.5 s
  EXPECT_TRUE(indicator->GetBool("Disappear"));
  EXPECT_TRUE(indicator->IsInState("Disappear"));
  m.bed.StepFrames(30);  // 8 s: a second pickup
  pickUp();
  m.bed.StepFrames(2);
  EXPECT_FALSE(indicator->GetBool("Disappear"));
  // The first pickup alone would have ended at 10 s, so still being on here proves the restart.
  // The second one ends at 18 s, and the next step goes to about 18.2 s.
  m.bed.StepFrames(9 * 60);  // 17 s
  EXPECT_TRUE(host.instantKill.value()) << "the second pickup runs its own ten seconds";
  m.bed.StepFrames(70);  // past 18 s
  EXPECT_FALSE(host.instantKill.value());
  m.bed.StepFrames(2);
  EXPECT_FALSE(indicator->GetBool("InstantKill"));
  EXPECT_TRUE(indicator->IsInState("Hidden"));
  EXPECT_TRUE(m.bed.StepUntil([&] { return !m.state(m.bed.client(0)).instantKill.value(); }, 30));
}

}  // namespace
}  // namespace velquor

namespace velquor {
namespace {

TEST(MatchState, AGameSceneOpenedWithoutASessionGoesBackToTheMenu) {
  vq::Device device("alone", 1);
  vq::Device::Scope scope(device);
  device.log().SetEcho(false);
  vq::Assets::Of(device).SetRoot(VELQUOR_SOURCE_DIR "/assets");
  device.Get<vq::PreferencesStore>().Open(vqtest::FreshPreferencesFolder());  // the menu stores its count
  RegisterGameContent(device);
  device.scenes().Load(GameSceneLayout::kSceneName);
  // The scene is loaded and left again over these few frames, so the result is read only after
  // them.
  for (int i = 0; i < 3; ++i) device.Step(1.0f / 60.0f);
  EXPECT_EQ(device.scenes().activeSceneName(), GameSceneLayout::kMenuSceneName);
  // Shows that the game scene's own objects are gone, and not merely that the active scene's name
  // has changed.
  EXPECT_EQ(device.FindComponent<EnemySpawner>(), nullptr);
}

}  // namespace
}  // namespace velquor
