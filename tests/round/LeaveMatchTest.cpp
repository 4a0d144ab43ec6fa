// Leaving a match from the pause menu before its round is over: single player and a
// client leave at once, the host of a match for several asks first (and the question
// closes with Escape or Stay), a round left early pays nothing, and all of it is
// reached with the keys.
#include <gtest/gtest.h>

#include "core/Pause.hpp"
#include "lobby/MenuNavigation.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "platform/input/Input.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "progression/Money.hpp"
#include "round/DeathMenu.hpp"
#include "round/LeaveMatch.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/PlayerStats.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

struct Leaving : ::testing::Test {
  NetTestbed bed{vqtest::GameTestbedOptions(1)};

  void Start(int capacity) {
    for (const auto& d : bed.devices()) vq::SystemLanguage::Of(*d).SetOverride("English");
    vqtest::SetCapacity(bed, capacity);
    if (capacity == 1) {
      ASSERT_TRUE(bed.StartHost());
      ASSERT_TRUE(bed.StepUntil([&] { return bed.LocalVehicle(bed.host()) != nullptr; }));
    } else {
      ASSERT_TRUE(bed.StartAll());
    }
    bed.StepFrames(60);  // the match is ready: pausing is allowed
    for (const auto& d : bed.devices()) {
      if (!bed.LocalVehicle(*d)) continue;
      const std::uint32_t id = bed.LocalVehicle(*d)->netId();
      vq::Device::Scope scope(bed.host());
      NetTestbed::FindBehaviour<PlayerStats>(bed.host(), id)->kills.Set(23);  // would pay 10
    }
  }
  static void Key(NetTestbed& bed, vq::Device& d, vq::Key key) {
    vq::Input::Of(d).SetKey(key, true);
    bed.StepFrames(1);
    vq::Input::Of(d).SetKey(key, false);
    bed.StepFrames(1);
  }
  static LeaveMatch& Leave(vq::Device& d) {
    vq::Device::Scope scope(d);
    return *d.FindComponent<LeaveMatch>();
  }
  static bool Paused(vq::Device& d) {
    vq::Device::Scope scope(d);
    return Pause::Instance() && Pause::Instance()->IsPaused();
  }
  static std::string Selected(vq::Device& d) {
    vq::Device::Scope scope(d);
    for (MenuNavigation* n : d.FindComponents<MenuNavigation>())
      if (n->selected()) return n->selected()->gameObject().name();
    return "";
  }
  static bool InMenu(vq::Device& d) { return d.scenes().activeSceneName() == "Menu"; }
  static int Money(vq::Device& d) { return d.Get<vq::PreferencesStore>().GetInt("Money", 0); }
};

TEST_F(Leaving, SinglePlayerLeavesFromThePauseMenuWithTheKeysAndIsPaidNothing) {
  Start(1);
  vq::Device& host = bed.host();
  // Escape opens the pause menu with Resume ready; Down reaches the leave button.
  Key(bed, host, vq::Key::Escape);
  ASSERT_TRUE(Paused(host));
  EXPECT_EQ(Selected(host), "Resume");
  Key(bed, host, vq::Key::DownArrow);
  EXPECT_EQ(Selected(host), "Leave");
  Key(bed, host, vq::Key::Enter);
  EXPECT_FALSE(Leave(host).confirm->activeSelf()) << "nobody else plays: no question";
  EXPECT_EQ(host.clock().timeScale(), 1.0f);
  ASSERT_TRUE(bed.StepUntil([&] { return InMenu(host); }, 120));
  bed.StepFrames(5);
  EXPECT_EQ(Money(host), 0);
}

TEST_F(Leaving, TheHostAsksFirstThenEndsTheMatchForEveryoneAndNobodyIsPaid) {
  Start(2);
  vq::Device& host = bed.host();
  vq::Device& client = bed.client(0);
  Key(bed, host, vq::Key::Escape);
  {
    vq::Device::Scope scope(host);
    Leave(host).Leave();
  }
  ASSERT_TRUE(Leave(host).confirm->activeSelf());
  // The question has its first answer, Stay, ready; Escape closes it and the pause
  // menu stays open.
  bed.StepFrames(2);
  EXPECT_EQ(Selected(host), "Stay");
  Key(bed, host, vq::Key::Escape);
  EXPECT_FALSE(Leave(host).confirm->activeSelf());
  EXPECT_TRUE(Paused(host));
  bed.StepFrames(30);
  EXPECT_FALSE(InMenu(host));
  EXPECT_FALSE(InMenu(client));
  // Asked again, Leave (the second answer) ends it for both.
  {
    vq::Device::Scope scope(host);
    Leave(host).Leave();
  }
  bed.StepFrames(2);
  Key(bed, host, vq::Key::RightArrow);
  EXPECT_EQ(Selected(host), "LeaveNow");
  Key(bed, host, vq::Key::Enter);
  ASSERT_TRUE(bed.StepUntil([&] { return InMenu(host) && InMenu(client); }, 180));
  bed.StepFrames(5);
  EXPECT_EQ(Money(host), 0);
  EXPECT_EQ(Money(client), 0);
}

TEST_F(Leaving, AClientLeavesAloneWithoutBeingAsked) {
  Start(2);
  vq::Device& host = bed.host();
  vq::Device& client = bed.client(0);
  Key(bed, client, vq::Key::Escape);
  ASSERT_TRUE(Paused(client));
  {
    vq::Device::Scope scope(client);
    Leave(client).Leave();
  }
  EXPECT_FALSE(Leave(client).confirm->activeSelf());
  ASSERT_TRUE(bed.StepUntil([&] { return InMenu(client); }, 120));
  ASSERT_TRUE(bed.StepUntil([&] { return bed.Vehicles(host).size() == 1; }, 120));
  EXPECT_FALSE(InMenu(host));
  // The host plays on and its round, when it ends, pays the host alone.
  {
    vq::Device::Scope scope(host);
    Health::Instance()->TakeHealth(100000);
  }
  ASSERT_TRUE(bed.StepUntil(
      [&] {
        vq::Device::Scope scope(host);
        return DeathMenu::instance() && DeathMenu::instance()->paidOut();
      },
      200));
  EXPECT_EQ(Money(host), 10);
  EXPECT_EQ(Money(client), 0);
}

}  // namespace
}  // namespace velquor
