/*
 * Runs a host and its clients side by side in one process and checks that the player roster and
 * the waiting banner agree on every device. A test sets the capacity, starts the devices, then
 * steps frames until the joins have spread. From there the roster's size drives the banner's
 * count, and reaching capacity raises allPlayersJoined, which starts the hiding of the banner.
 * Roster lookups and joystick input go through the current device, so a Device::Scope must be
 * active around them.
 */
#include <gtest/gtest.h>

#include "core/PlayerList.hpp"
#include "lobby/WaitingPlayers.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/Joystick.hpp"
#include "vehicle/JoystickInstance.hpp"
#include "vehicle/Player.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

// The scope picks which device's singleton Instance() finds, and it ends on return. The caller
// gets a non-owning pointer, which may be null while a device is still starting.
PlayerList* Roster(vq::Device& d) {
  vq::Device::Scope scope(d);
  return PlayerList::Instance().get();
}
WaitingPlayers* Banner(vq::Device& d) { return d.FindComponent<WaitingPlayers>(); }
// A missing banner or label gives a marker string, so a failed comparison prints something
// readable instead of crashing on null.
std::string BannerText(vq::Device& d) {
  WaitingPlayers* b = Banner(d);
  return b && b->text ? b->text->text : "<no banner>";
}
// Ids keep roster order, and a null entry becomes 0 rather than being skipped, so it still shows
// up in a comparison.
std::vector<std::uint32_t> RosterIds(vq::Device& d) {
  std::vector<std::uint32_t> ids;
  for (const auto& p : Roster(d)->players) ids.push_back(p ? p->netId() : 0);
  return ids;
}

// Leaves each test with the host and client 0 joined out of a capacity of three, so client 1 is
// the one that completes the match.
struct WaitingFor3 : ::testing::Test {
  NetTestbed bed{vqtest::GameTestbedOptions(2)};
  void SetUp() override {
    vqtest::SetCapacity(bed, 3);
    // Pinned before any device starts, so the expected English text doesn't depend on the
    // machine's own language.
    for (const auto& d : bed.devices()) vq::SystemLanguage::Of(*d).SetOverride("English");
    ASSERT_TRUE(bed.StartHost());
    bed.StepFrames(5);
    ASSERT_TRUE(bed.StartClient(0));
    // The null test comes first because the client may have no roster during its first frames.
    ASSERT_TRUE(bed.StepUntil([&] { return Roster(bed.client(0)) && Roster(bed.client(0))->players.size() == 2; }));
    bed.StepFrames(10);
  }
};

TEST_F(WaitingFor3, BannerCountsOnHostAndClientThenHidesOnceTheLastPlayerArrives) {
  EXPECT_EQ(BannerText(bed.host()), "Waiting for players (2/3)");
  EXPECT_EQ(BannerText(bed.client(0)), "Waiting for players (2/3)");
  EXPECT_FALSE(Roster(bed.host())->allPlayersJoined.value());

  ASSERT_TRUE(bed.StartClient(1));
  ASSERT_TRUE(bed.StepUntil([&] { return Roster(bed.host())->allPlayersJoined.value(); }));
  // One more frame lets the banner react to the flag before its text and trigger are read.
  bed.StepFrames(1);
  EXPECT_EQ(BannerText(bed.host()), "Waiting for players (3/3)");
  WaitingPlayers* banner = Banner(bed.host());
  ASSERT_NE(banner, nullptr);
  // Comparing the whole list also proves that the trigger fired once, not again on later frames.
  EXPECT_EQ(banner->animator->firedTriggers(), std::vector<std::string>{"Disappear"});
  // Gone one second after the hide began, on every device.
  bed.StepFrames(50);
  // This is 51 frames after the flag was seen, and the next check comes at 81, so at 60 frames a
  // second the two bracket the one-second delay.
  EXPECT_NE(Banner(bed.host()), nullptr);
  bed.StepFrames(30);
  EXPECT_EQ(Banner(bed.host()), nullptr);
  // Clients learn of the last join over the network, so their banners may go later than the
  // host's.
  ASSERT_TRUE(bed.StepUntil([&] { return !Banner(bed.client(0)) && !Banner(bed.client(1)); }, 120));
  for (const auto& d : bed.devices()) EXPECT_TRUE(Roster(*d)->allPlayersJoined.value()) << d->name();
}

TEST_F(WaitingFor3, RosterIsInFirstFrameOrderOnEachDeviceAndFollowsLeavers) {
  ASSERT_TRUE(bed.StartClient(1));
  ASSERT_TRUE(bed.StepUntil([&] {
    for (const auto& d : bed.devices())
      if (Roster(*d)->players.size() != 3) return false;
    return true;
  }));
  auto own = [&](vq::Device& d) { return bed.LocalVehicle(d)->netId(); };
  const std::uint32_t h = own(bed.host()), a = own(bed.client(0)), b = own(bed.client(1));
  // The host sees vehicles in the order they joined, so here the exact order is checked.
  EXPECT_EQ(RosterIds(bed.host()), (std::vector<std::uint32_t>{h, a, b}));
  // The last client meets everybody present at once; its own vehicle may come first
  // or after them, but every device lists each vehicle exactly once.
  for (const auto& d : bed.devices()) {
    // Sorting copies ignores order but still catches gaps and repeats: {b, h, a} matches, {h, h,
    // a} does not.
    auto ids = RosterIds(*d);
    std::sort(ids.begin(), ids.end());
    std::vector<std::uint32_t> all{h, a, b};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(ids, all) << d->name();
  }
  bed.Net(bed.client(0)).StopClient();
  ASSERT_TRUE(bed.StepUntil([&] { return Roster(bed.host())->players.size() == 2; }));
  // Removing the middle entry must close the gap without reordering the others.
  EXPECT_EQ(RosterIds(bed.host()), (std::vector<std::uint32_t>{h, b}));

  // A vehicle made after more joins than there are start places still gets a free
  // place, not the one the host's vehicle stands on.
  vq::Device::Scope scope(bed.host());
  const auto& players = Roster(bed.host())->players;
  // Each count is passed as the number of vehicles already made, and the resulting place must lie
  // more than 1.5 units from both vehicles still present.
  for (int made : {8, 9, 16}) {
    const glm::vec3 place = bed.Net(bed.host()).playerStartPose(0, made).first;
    for (const auto& p : players) EXPECT_GT(glm::distance(p->transform().position(), place), 1.5f) << made;
  }
}

TEST(FullMatch, AHostAndThreeClientsSideBySideAllStartTogether) {
  NetTestbed bed{vqtest::GameTestbedOptions(3)};
  vqtest::SetCapacity(bed, 4);
  ASSERT_TRUE(bed.StartAll());
  ASSERT_TRUE(bed.StepUntil(
      [&] {
        for (const auto& d : bed.devices())
          if (Roster(*d)->players.size() != 4 || !Roster(*d)->allPlayersJoined.value() || Banner(*d)) return false;
        return true;
      },
      240));
  // Each device drives its own vehicle; every other device sees it move.
  for (int i = 0; i < bed.clientCount(); ++i) {
    vq::Device::Scope scope(bed.client(i));
    // Client 1 steers the opposite way from the others. The host's joystick is left alone, so its
    // vehicle serves as the one that must stay put.
    JoystickInstance::Instance()->leftJoystick->inputVector = {i == 1 ? -1.0f : 1.0f, 0.0f};
  }
  // Positions are matched by index later, which relies on the host's roster keeping its order
  // through the 60 frames.
  std::vector<glm::vec3> before;
  for (const auto& p : Roster(bed.host())->players) before.push_back(p->transform().position());
  bed.StepFrames(60);
  const auto& onHost = Roster(bed.host())->players;
  for (std::size_t i = 0; i < onHost.size(); ++i) {
    const bool driven = onHost[i]->netId() != bed.LocalVehicle(bed.host())->netId();
    // Comparing two booleans checks both directions: a driven vehicle must travel more than 2
    // units, and the host's must not.
    EXPECT_EQ(glm::distance(onHost[i]->transform().position(), before[i]) > 2.0f, driven) << i;
  }
}

// With a capacity of one the host alone fills the match, so the flag is already up after two
// frames and there is nobody to wait for.
TEST(WaitingPlayersSolo, SinglePlayerHasNoBannerAndStartsAtOnce) {
  NetTestbed bed{vqtest::GameTestbedOptions(0)};
  vqtest::SetCapacity(bed, 1);
  ASSERT_TRUE(bed.StartAll());
  bed.StepFrames(2);
  EXPECT_EQ(Banner(bed.host()), nullptr);
  EXPECT_TRUE(Roster(bed.host())->allPlayersJoined.value());
}

// Both devices show the same 2/3 count, but each words it in its own language, so the text can't
// be shared between devices.
TEST(WaitingPlayersLanguage, TheBannerSpeaksTheDevicesLanguage) {
  NetTestbed bed{vqtest::GameTestbedOptions(1)};
  vqtest::SetCapacity(bed, 3);
  vq::SystemLanguage::Of(bed.client(0)).SetOverride("Spanish");
  vq::SystemLanguage::Of(bed.host()).SetOverride("English");
  ASSERT_TRUE(bed.StartAll());
  bed.StepFrames(10);
  EXPECT_EQ(BannerText(bed.host()), "Waiting for players (2/3)");
  EXPECT_EQ(BannerText(bed.client(0)), "Esperando jugadores (2/3)");
}

}  // namespace
}  // namespace velquor
