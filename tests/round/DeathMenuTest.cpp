/*
 * Plays rounds on simulated devices in one process and checks the round-over screen from the last
 * vehicle going down to the return to the menu. The helpers make a device current through a scope
 * before asking for its singletons, so each device answers with its own screen, wallet and
 * vehicle. Kill counts are set on the host, health is taken off, frames are stepped, and then the
 * screen, wallet or scene is read. Waits are counted in frames, sixty to the second. One fixture
 * has a host alone, the other a host with two clients, where the end of the round must also reach
 * the clients.
 */
#include <gtest/gtest.h>

#include "core/GameState.hpp"
#include "core/LoadManager.hpp"
#include "core/Pause.hpp"
#include "core/PlayerList.hpp"
#include "platform/input/Input.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "round/DeathMenu.hpp"
#include "progression/CloudSave.hpp"
#include "progression/Money.hpp"
#include "progression/Preferences.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerStats.hpp"
#include "vehicle/Revive.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

template <class T>
T* Find(vq::Device& d) {
  // The scope ends on return but the pointer stays usable; it is null when the device has no such
  // component.
  vq::Device::Scope scope(d);
  return d.FindComponent<T>();
}
// Null while the device has no round-over screen, so callers that may run outside a round must
// check.
DeathMenu* Screen(vq::Device& d) {
  vq::Device::Scope scope(d);
  return DeathMenu::instance().get();
}
// Takes every point off the device's own vehicle.
void Down(vq::Device& d) {
  // The scope decides whose vehicle is hit, since Health::Instance() answers for the current
  // device.
  vq::Device::Scope scope(d);
  Health::Instance()->TakeHealth(100000);
}
// The host counts the kills of the vehicle owned by `owner`.
void SetKills(NetTestbed& bed, vq::Device& owner, int kills) {
  // The id is read on the owner's device and then used to find the host's copy of the same
  // vehicle, because the two copies share only the net id.
  const std::uint32_t id = bed.LocalVehicle(owner)->netId();
  vq::Device::Scope scope(bed.host());
  NetTestbed::FindBehaviour<PlayerStats>(bed.host(), id)->kills.Set(kills);
}
// A row counts as shown when its kills label is enabled, one entry per row in board order.
std::vector<bool> RowsShown(vq::Device& d) {
  std::vector<bool> shown;
  for (const auto& row : Screen(d)->leaderboardElements) shown.push_back(row->kills->enabled());
  return shown;
}
std::vector<bool> Highlights(vq::Device& d) {
  std::vector<bool> shown;
  for (const auto& mark : Screen(d)->highlight) shown.push_back(mark->activeSelf());
  return shown;
}
int Wallet(vq::Device& d) {
  vq::Device::Scope scope(d);
  // -1 tells a missing wallet from an empty one, which holds 0.
  return Money::Instance() ? Money::Instance()->money : -1;
}

struct OnePlayer : ::testing::Test {
  // No clients: the host plays alone. The bed must stay declared above the reference, which is
  // bound from it.
  NetTestbed bed{vqtest::GameTestbedOptions(0)};
  vq::Device& host = bed.host();
  void SetUp() override {
    // The labels are compared as English text below, so the language is fixed before the game
    // starts.
    vq::SystemLanguage::Of(host).SetOverride("English");
    ASSERT_TRUE(bed.StartAll());
    bed.StepFrames(5);
  }
};

TEST_F(OnePlayer, TheRoundEndsOneAndAHalfSecondsAfterThePlayerGoesDownAndPaysOnce) {
  SetKills(bed, host, 23);
  Down(host);
  bed.StepFrames(84);  // 1.4 s
  EXPECT_FALSE(Screen(host)->isAllDead.value());
  // 84 and 12 frames make 96, or 1.6 s, just past the 1.5 s wait.
  bed.StepFrames(12);
  ASSERT_TRUE(Screen(host)->isAllDead.value());
  // The payout and the board are read two frames after the flag, not in the same frame.
  bed.StepFrames(2);
  DeathMenu& screen = *Screen(host);
  EXPECT_EQ(screen.rewardPaid(), 10);
  // The raw text keeps its colour tags, while ShownText gives what the player reads.
  EXPECT_EQ(screen.reward->text, "<color=white>Reward </color>10$");
  EXPECT_EQ(screen.reward->ShownText(), "Reward 10$");
  EXPECT_EQ(Wallet(host), 10);
  // The stored amount is checked beside the wallet in memory; a default of -1 would show that
  // nothing had been written.
  EXPECT_EQ(host.Get<vq::PreferencesStore>().GetInt("Money", -1), 10);
  EXPECT_EQ(RowsShown(host), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(Highlights(host), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(screen.leaderboardElements[0]->kills->text, "23");
  EXPECT_EQ(screen.leaderboardElements[0]->downs->text, "1");
  // The wave reached: the word in white, the number in the label's own colour.
  const int waves = [&] {
    vq::Device::Scope scope(host);
    return GameState::Instance()->waves.value();
  }();
  EXPECT_EQ(screen.round->text, "<color=white>Round </color>" + std::to_string(waves));
  // The screen comes in over a second while the in-game interface goes.
  bed.StepFrames(70);
  // With the two frames above, 72 have passed since the flag, 1.2 s for a fade of one second. The
  // comparisons are exact, so the fade must end on 1 and 0, not near them.
  EXPECT_EQ(screen.deathCanvas->alpha, 1.0f);
  // An empty list would let the loop below pass without checking a single group.
  ASSERT_FALSE(screen.mainCanvas().empty());
  for (const auto& group : screen.mainCanvas()) EXPECT_EQ(group->alpha, 0.0f);
  // Later kills pay nothing more.
  SetKills(bed, host, 100);
  bed.StepFrames(30);
  EXPECT_EQ(Wallet(host), 10);
}

TEST_F(OnePlayer, ARoundOverWhilePausedResumesAndPausingStaysOff) {
  Pause* pause = Find<Pause>(host);
  ASSERT_NE(pause, nullptr);
  {
    vq::Device::Scope scope(host);
    // Set by hand because the fixture steps only five frames, and PauseGame does nothing while
    // this is false.
    pause->canPause = true;
    pause->PauseGame();
  }
  EXPECT_EQ(host.clock().timeScale(), 0.0f);
  Down(host);
  // Time stands still while paused: the host's 1.5 s wait does not pass.
  bed.StepFrames(120);
  // 120 frames would be 2 s of running time, more than the wait needs, so only the stopped clock
  // can hold the round open.
  EXPECT_FALSE(Screen(host)->isAllDead.value());
  {
    vq::Device::Scope scope(host);
    pause->ResumeGame();
  }
  bed.StepFrames(100);
  ASSERT_TRUE(Screen(host)->isAllDead.value());
  // Paused again just before the end: the screen closes the pause menu and lets time run.
  EXPECT_FALSE(pause->canPause);
  {
    vq::Device::Scope scope(host);
    // canPause is false by now, so this call must leave the menu closed and the time scale at 1.
    pause->PauseGame();
  }
  EXPECT_FALSE(pause->pauseMenu->activeSelf());
  EXPECT_EQ(host.clock().timeScale(), 1.0f);
}

TEST_F(OnePlayer, ARosterLongerThanTheBoardFillsTheRowsThereAre) {
  // With no rows and no marks, even a roster of one is longer than the board; the round must still
  // end normally.
  Screen(host)->leaderboardElements.clear();
  Screen(host)->highlight.clear();
  Down(host);
  bed.StepFrames(100);
  EXPECT_TRUE(Screen(host)->isAllDead.value());
  EXPECT_EQ(Screen(host)->rewardPaid(), 0);
}

TEST_F(OnePlayer, TheKeysReachHomeOnlyOnceTheScreenIsUp) {
  // The key is held for one frame and released for one, so that the next press counts as a new
  // one.
  auto press = [&](vq::Key key) {
    vq::Input::Of(host).SetKey(key, true);
    bed.StepFrames(1);
    vq::Input::Of(host).SetKey(key, false);
    bed.StepFrames(1);
  };
  press(vq::Key::Tab);
  press(vq::Key::Enter);
  // A second of play gives a wrongly started scene change time to show itself.
  bed.StepFrames(60);
  EXPECT_EQ(host.scenes().activeSceneName(), "Game");  // nothing to press during play
  Down(host);
  bed.StepFrames(100);
  ASSERT_TRUE(Screen(host)->isAllDead.value());
  press(vq::Key::Tab);
  press(vq::Key::Enter);
  ASSERT_TRUE(bed.StepUntil([&] { return host.scenes().activeSceneName() == "Menu"; }, 120));
}

// Home leaves a cloud save owed to the menu only for a player who switched cloud saving on.
TEST_F(OnePlayer, HomeOwesTheMenuACloudSaveOnlyWhenCloudSavingIsOn) {
  for (const bool enabled : {false, true}) {
    SCOPED_TRACE(enabled ? "cloud saving on" : "cloud saving off");
    vq::Device::Scope scope(host);
    // Cleared on each pass, so the value read below can only come from this pass's Home.
    CloudSave::SavePending() = false;
    Preferences::Of(host).SetYesNo(prefs::kCloudSaveEnabled, enabled);
    Screen(host)->Home();
    EXPECT_EQ(CloudSave::SavePending(), enabled);
  }
}

struct ThreePlayers : ::testing::Test {
  NetTestbed bed{vqtest::GameTestbedOptions(2)};
  void SetUp() override {
    vqtest::SetCapacity(bed, 3);
    for (const auto& d : bed.devices()) vq::SystemLanguage::Of(*d).SetOverride("English");
    ASSERT_TRUE(bed.StartAll());
    bed.StepFrames(10);
  }
  // A device whose screen is not there yet counts as not over, and is tested before the flag is
  // read.
  bool AllOver() {
    for (const auto& d : bed.devices())
      if (!Screen(*d) || !Screen(*d)->isAllDead.value()) return false;
    return true;
  }
};

TEST_F(ThreePlayers, TheRoundGoesOnWhileAnyoneIsUpThenEveryDeviceFillsItsBoardAndPaysItsOwnReward) {
  SetKills(bed, bed.host(), 4);
  SetKills(bed, bed.client(0), 10);
  SetKills(bed, bed.client(1), 1);
  Down(bed.host());
  Down(bed.client(0));
  // 2.5 s with two of three vehicles down: well past the 1.5 s wait, so only the last vehicle
  // keeps the round going.
  bed.StepFrames(150);
  EXPECT_FALSE(Screen(bed.host())->isAllDead.value());
  Down(bed.client(1));
  ASSERT_TRUE(bed.StepUntil([&] { return AllOver(); }, 150));
  bed.StepFrames(3);
  struct Expect {
    vq::Device* device;
    int reward;
  };
  // Kills of 4, 10 and 1 pay 2, 4 and 0, each into the wallet of the device that made them.
  for (const Expect& e : {Expect{&bed.host(), 2}, Expect{&bed.client(0), 4}, Expect{&bed.client(1), 0}}) {
    SCOPED_TRACE(e.device->name());
    EXPECT_EQ(Wallet(*e.device), e.reward);
    EXPECT_EQ(RowsShown(*e.device), (std::vector<bool>{true, true, true, false}));
    // One highlight, where this device's own vehicle stands in its roster.
    vq::Device::Scope scope(*e.device);
    const auto& players = PlayerList::Instance()->players;
    std::vector<bool> expected(4, false);
    // The expected mark comes from this device's own list, so the test does not depend on the
    // order in which players joined. Four entries match the four rows; three players leave the
    // last one false.
    for (std::size_t i = 0; i < players.size(); ++i) expected[i] = players[i].get() == Player::Instance().get();
    EXPECT_EQ(Highlights(*e.device), expected);
  }
}

// Every downed vehicle shows its revive bar on every device until the round is over;
// then every bar fades out.
TEST_F(ThreePlayers, TheReviveBarsHideOnceTheRoundIsOver) {
  // Runs the check on each device's own copy of each vehicle, so a bar that is wrong on one client
  // alone is still found.
  auto bars = [&](auto&& check) {
    for (const auto& d : bed.devices())
      for (Revive* revive : d->FindComponents<Revive>()) check(*d, *revive);
  };
  for (const auto& d : bed.devices()) Down(*d);
  bed.StepFrames(60);  // 1 s: the round is not over yet
  ASSERT_FALSE(Screen(bed.host())->isAllDead.value());
  bars([](vq::Device& d, Revive& revive) {
    EXPECT_TRUE(revive.showReviveBar) << d.name();
    EXPECT_GT(revive.healthBar->colour.a, 0.5f) << d.name();
  });
  ASSERT_TRUE(bed.StepUntil([&] { return AllOver(); }, 150));
  // Two thirds of a second for the fade, which must reach exactly zero.
  bed.StepFrames(40);
  bars([](vq::Device& d, Revive& revive) {
    EXPECT_FALSE(revive.showReviveBar) << d.name();
    EXPECT_EQ(revive.bar->colour.a, 0.0f) << d.name();
    EXPECT_EQ(revive.healthBar->colour.a, 0.0f) << d.name();
    EXPECT_EQ(revive.healthText->colour.a, 0.0f) << d.name();
  });
}

TEST_F(ThreePlayers, AClientsHomeLeavesAloneAndTheHostsHomeTakesEveryoneToTheMenu) {
  for (const auto& d : bed.devices()) Down(*d);
  ASSERT_TRUE(bed.StepUntil([&] { return AllOver(); }, 150));
  {
    // Home acts for the current device, so the scope makes this the client's own departure.
    vq::Device::Scope scope(bed.client(1));
    Screen(bed.client(1))->Home();
  }
  ASSERT_TRUE(bed.StepUntil([&] { return bed.client(1).scenes().activeSceneName() == "Menu"; }, 120));
  // Half a second more, so that a departure wrongly passed on to the others would have time to
  // reach them.
  bed.StepFrames(30);
  EXPECT_EQ(bed.host().scenes().activeSceneName(), "Game");
  EXPECT_EQ(bed.client(0).scenes().activeSceneName(), "Game");
  EXPECT_TRUE(Screen(bed.client(0))->isAllDead.value());

  {
    vq::Device::Scope scope(bed.host());
    Screen(bed.host())->Home();
  }
  ASSERT_TRUE(bed.StepUntil(
      [&] {
        return bed.host().scenes().activeSceneName() == "Menu" && bed.client(0).scenes().activeSceneName() == "Menu";
      },
      120));
  // Reaching the menu is not enough: the host's server and the client's connection must both have
  // stopped.
  EXPECT_FALSE(bed.Net(bed.host()).serverActive());
  EXPECT_FALSE(bed.Net(bed.client(0)).clientActive());
  bed.StepFrames(2);  // the menus' first frames
  // Each menu lifts the cover the leave path put up.
  for (vq::Device* d : {&bed.host(), &bed.client(0), &bed.client(1)}) {
    vq::Device::Scope scope(*d);
    ASSERT_TRUE(LoadManager::Instance()) << d->name();
    EXPECT_TRUE(LoadManager::Instance()->isLoaded) << d->name();
  }
}

}  // namespace
}  // namespace velquor
