// After a round: the host's Home takes everybody to the menu, each device's session
// ends cleanly, the objects that live for the whole run stay, and the same devices
// play the next round as a new session straight away.
#include <gtest/gtest.h>

#include "core/LoadManager.hpp"
#include "core/PlayerList.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "progression/LanguageManager.hpp"
#include "round/DeathMenu.hpp"
#include "progression/Money.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerStats.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

DeathMenu* Screen(vq::Device& d) {
  vq::Device::Scope scope(d);
  return DeathMenu::instance().get();
}

// The objects of one device that outlive every scene load.
struct RunObjects {
  const LoadManager* loader = nullptr;
  const Money* wallet = nullptr;
  const LanguageManager* language = nullptr;
  bool operator==(const RunObjects&) const = default;
};
RunObjects RunObjectsOf(vq::Device& d) {
  vq::Device::Scope scope(d);
  return {LoadManager::Instance().get(), Money::Instance().get(), LanguageManager::Instance().get()};
}

struct TwoClients : ::testing::Test {
  NetTestbed bed{vqtest::GameTestbedOptions(2)};

  void SetUp() override {
    for (const auto& d : bed.devices()) vq::SystemLanguage::Of(*d).SetOverride("English");
    bed.StepFrames(5);  // every device's menu makes the run's objects on its first frames
    StartRound();
  }
  // The host's menu reads its player count afresh on every visit, so each round sets it.
  void StartRound() {
    vqtest::SetCapacity(bed, 3);
    ASSERT_TRUE(bed.StartAll());
    bed.StepFrames(10);
  }
  bool Everywhere(const std::function<bool(vq::Device&)>& test) {
    for (const auto& d : bed.devices())
      if (!test(*d)) return false;
    return true;
  }
  // Every vehicle down, and every device's round-over screen up and paid.
  void EndRound(int hostKills) {
    const std::uint32_t id = bed.LocalVehicle(bed.host())->netId();
    {
      vq::Device::Scope scope(bed.host());
      NetTestbed::FindBehaviour<PlayerStats>(bed.host(), id)->kills.Set(hostKills);
    }
    for (const auto& d : bed.devices()) {
      vq::Device::Scope scope(*d);
      Health::Instance()->TakeHealth(100000);
    }
    ASSERT_TRUE(bed.StepUntil(
        [&] { return Everywhere([](vq::Device& d) { return Screen(d) && Screen(d)->isAllDead.value(); }); }, 200));
    bed.StepFrames(3);
  }
  void HostPressesHome() {
    vq::Device::Scope scope(bed.host());
    Screen(bed.host())->Home();
  }
  bool AllInMenu() {
    return Everywhere([](vq::Device& d) { return d.scenes().activeSceneName() == "Menu"; });
  }
  int StoredMoney(vq::Device& d) { return d.Get<vq::PreferencesStore>().GetInt("Money", -1); }
};

TEST_F(TwoClients, TheHostsHomeEndsEverySessionAndKeepsTheRunsObjects) {
  std::vector<RunObjects> before;
  for (const auto& d : bed.devices()) before.push_back(RunObjectsOf(*d));
  EndRound(4);
  HostPressesHome();
  ASSERT_TRUE(bed.StepUntil([&] { return AllInMenu(); }, 120));
  bed.StepFrames(5);  // the menus' first frames
  for (std::size_t i = 0; i < bed.devices().size(); ++i) {
    vq::Device& d = *bed.devices()[i];
    SCOPED_TRACE(d.name());
    EXPECT_EQ(NetTestbed::Net(d).mode(), vq::NetworkManager::Mode::Off);
    EXPECT_EQ(NetTestbed::Net(d).spawnedCount(), 0u) << "networked objects outlived the session";
    EXPECT_TRUE(bed.Vehicles(d).empty());
    EXPECT_EQ(Screen(d), nullptr) << "the round-over screen went with its scene";
    {
      vq::Device::Scope scope(d);
      EXPECT_EQ(Player::Instance().get(), nullptr);
    }
    const RunObjects now = RunObjectsOf(d);
    EXPECT_NE(now.loader, nullptr);
    EXPECT_NE(now.wallet, nullptr);
    EXPECT_NE(now.language, nullptr);
    EXPECT_TRUE(now == before[i]) << "a run-long object was made again";
  }
  EXPECT_EQ(StoredMoney(bed.host()), 2);
}

TEST_F(TwoClients, TheSameDevicesPlayTheNextRoundAsANewSessionAndArePaidAgain) {
  EndRound(4);  // pays the host 2
  HostPressesHome();
  ASSERT_TRUE(bed.StepUntil([&] { return AllInMenu(); }, 120));
  bed.StepFrames(5);

  // Hosting and joining again at once, from the menu.
  StartRound();
  for (const auto& d : bed.devices()) {
    SCOPED_TRACE(d->name());
    ASSERT_NE(Screen(*d), nullptr);
    EXPECT_FALSE(Screen(*d)->isAllDead.value()) << "a new round starts playing";
    EXPECT_EQ(bed.Vehicles(*d).size(), 3u);
    vq::Device::Scope scope(*d);
    ASSERT_TRUE(PlayerList::Instance());
    EXPECT_EQ(PlayerList::Instance()->players.size(), 3u);
    ASSERT_TRUE(PlayerStats::Instance());
    EXPECT_EQ(PlayerStats::Instance()->kills.value(), 0) << "the counters start again";
    EXPECT_EQ(Health::Instance()->isDead.value(), false);
  }
  EndRound(10);  // pays the host 4 more
  vq::Device::Scope scope(bed.host());
  EXPECT_EQ(Money::Instance()->money, 6);
  EXPECT_EQ(StoredMoney(bed.host()), 6);
}

TEST_F(TwoClients, AClientThatLeftAloneJoinsTheNextRound) {
  EndRound(0);
  {
    vq::Device::Scope scope(bed.client(0));
    Screen(bed.client(0))->Home();
  }
  ASSERT_TRUE(bed.StepUntil([&] { return bed.client(0).scenes().activeSceneName() == "Menu"; }, 120));
  HostPressesHome();
  ASSERT_TRUE(bed.StepUntil([&] { return AllInMenu(); }, 120));
  bed.StepFrames(5);
  StartRound();
  EXPECT_EQ(bed.Vehicles(bed.client(0)).size(), 3u);
  EXPECT_NE(bed.LocalVehicle(bed.client(0)), nullptr);
}

}  // namespace
}  // namespace velquor
