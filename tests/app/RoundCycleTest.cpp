// Rounds one after another without anybody at the controls: each round's end is
// reported once, Home is pressed by itself, the host opens a new session and its
// client joins again, and a client whose host never comes back gives up.
#include <gtest/gtest.h>

#include <array>

#include "RoundCycle.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "round/DeathMenu.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/PlayerStats.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

struct HostAndClient : ::testing::Test {
  NetTestbed bed{vqtest::GameTestbedOptions(1)};
  std::array<std::vector<std::string>, 2> printed;
  std::array<std::optional<app::RoundCycle>, 2> cycles;

  void SetUp() override {
    for (const auto& d : bed.devices()) vq::SystemLanguage::Of(*d).SetOverride("English");
    bed.StepFrames(5);
    ASSERT_TRUE(bed.StartAll());
  }
  void Cycles(int hostRounds, int clientRounds) {
    cycles[0].emplace(
        bed.host(), hostRounds, [this](const std::string& s) { printed[0].push_back(s); },
        [this] { return NetTestbed::Net(bed.host()).StartHost(); });
    cycles[1].emplace(
        bed.client(0), clientRounds, [this](const std::string& s) { printed[1].push_back(s); },
        [this] {
          return NetTestbed::Net(bed.client(0)).StartClient(vq::NetAddress{"host", 7777});
        });
    NetTestbed::Net(bed.client(0)).onClientDisconnect = [this] { cycles[1]->SessionEnded(); };
  }
  // One frame of every device, each cycle after its device's step.
  void Frame() {
    bed.StepFrames(1);
    for (std::size_t i = 0; i < cycles.size(); ++i) {
      vq::Device::Scope scope(*bed.devices()[i]);
      cycles[i]->Update();
    }
  }
  // Steps, taking every vehicle down as soon as a round is under way, until `done`.
  bool PlayUntil(const std::function<bool()>& done, int maxFrames) {
    for (int f = 0; f < maxFrames && !done(); ++f) {
      for (const auto& d : bed.devices()) {
        vq::Device::Scope scope(*d);
        if (Health* health = Health::Instance().get(); health && !health->isDead.value()) health->TakeHealth(100000);
      }
      Frame();
    }
    return done();
  }
  void SetHostKills(int kills) {
    const std::uint32_t id = bed.LocalVehicle(bed.host())->netId();
    vq::Device::Scope scope(bed.host());
    NetTestbed::FindBehaviour<PlayerStats>(bed.host(), id)->kills.Set(kills);
  }
};

TEST_F(HostAndClient, TwoRoundsAreReportedOncePlayedAndLeftWithoutAnybodyPressingHome) {
  Cycles(2, 2);
  SetHostKills(5);
  ASSERT_TRUE(PlayUntil([&] { return printed[0].size() > 1 && printed[1].size() > 1; }, 400));
  // The board stays up for a while before Home.
  for (int f = 0; f < static_cast<int>(app::RoundCycle::kHomeDelaySeconds * 60) - 20; ++f) Frame();
  EXPECT_EQ(bed.host().scenes().activeSceneName(), "Game");
  ASSERT_TRUE(PlayUntil([&] { return cycles[0]->done() && cycles[1]->done(); }, 3000));
  for (std::size_t i = 0; i < printed.size(); ++i) {
    SCOPED_TRACE(bed.devices()[i]->name());
    // Each round's start, then its report, once each and in order.
    ASSERT_EQ(printed[i].size(), 4u);
    EXPECT_EQ(printed[i][0], "round started: round 1\n");
    EXPECT_EQ(printed[i][2], "round started: round 2\n");
    printed[i] = {printed[i][1], printed[i][3]};
    for (const std::string& report : printed[i]) {
      EXPECT_EQ(report.rfind("round over: wave ", 0), 0u) << report;
      EXPECT_NE(report.find("  Player kills=0 downs=1 revives=0\n"), std::string::npos) << report;
    }
    EXPECT_FALSE(cycles[i]->failed());
  }
  // The host's kills of the first round: its reward, and its row on both boards.
  EXPECT_NE(printed[0][0].find(", reward 2\n"), std::string::npos) << printed[0][0];
  EXPECT_NE(printed[1][0].find(", reward 0\n"), std::string::npos) << printed[1][0];
  for (const auto& device : printed)
    EXPECT_NE(device[0].find("  Player kills=5 downs=1 revives=0\n"), std::string::npos) << device[0];
  // A new session: the counters started again.
  EXPECT_NE(printed[0][1].find(", reward 0\n"), std::string::npos) << printed[0][1];
  for (const auto& d : bed.devices()) EXPECT_EQ(NetTestbed::Net(*d).mode(), vq::NetworkManager::Mode::Off);
}

TEST_F(HostAndClient, AClientWhoseHostStopsGivesUpAfterItsAttempts) {
  Cycles(1, 2);
  ASSERT_TRUE(PlayUntil([&] { return cycles[0]->done(); }, 1000));
  EXPECT_FALSE(cycles[1]->failed());
  const int perAttempt = static_cast<int>(
      (app::RoundCycle::kNextRoundDelaySeconds + NetTestbed::Net(bed.client(0)).settings.connectTimeout + 1.0f) *
      60.0f);
  ASSERT_TRUE(PlayUntil([&] { return cycles[1]->failed(); }, perAttempt * app::RoundCycle::kStartAttempts));
  // The first round's start and end; no second round ever started.
  EXPECT_EQ(printed[1].size(), 2u);
  EXPECT_FALSE(cycles[1]->done());
}

}  // namespace
}  // namespace velquor
