#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "core/PlayerList.hpp"
#include "core/UIReferences.hpp"
#include "platform/math/MathHelpers.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerStats.hpp"
#include "vehicle/Revive.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

TEST(RevivePercent, RoundsUpSoTheFirstBitShowsAndOnlyAFullBarReadsAHundred) {
  struct Case {
    float fill;
    int percent;
  };
  const Case cases[] = {
      {0.0f, 0},   {-0.5f, 0}, {1e-6f, 1},   {0.0067f, 1},  {0.01f, 1},  {0.07f, 7},
      {0.071f, 8}, {0.5f, 50}, {0.993f, 99}, {0.9999f, 99}, {1.0f, 100}, {1.5f, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(RevivePercent(c.fill), c.percent) << "fill " << c.fill;
}

// A host and two clients at a fixed frame rate; the vehicles stand where a test puts
// them, in an open stretch of the arena.
struct Squad : ::testing::Test {
  static constexpr float kFrameRate = 50.0f;
  NetTestbed bed{Options()};
  static vqtest::NetTestbedOptions Options() {
    auto o = vqtest::GameTestbedOptions(2);
    o.frameTime = 1.0f / kFrameRate;
    return o;
  }
  void SetUp() override {
    vqtest::SetCapacity(bed, 3);
    ASSERT_TRUE(bed.StartAll());
    bed.StepFrames(20);
  }
  static Player* Vehicle(vq::Device& d) {
    vq::Device::Scope scope(d);
    return Player::Instance().get();
  }
  template <class T>
  static T* Own(vq::Device& d) {
    return Vehicle(d)->gameObject().GetComponent<T>();
  }
  template <class T>
  T* OnHost(vq::Device& owner) {
    return NetTestbed::FindBehaviour<T>(bed.host(), Vehicle(owner)->netId());
  }
  // Puts each device's vehicle at its place (its owner moves it) and lets the copies
  // settle there.
  void Place(vq::Device& d, glm::vec3 at) {
    vq::Device::Scope scope(d);
    Player* p = Player::Instance().get();
    p->transform().SetPosition(at);
    p->rb->SetVelocity(glm::vec3(0.0f));
  }
  void Settle() { bed.StepFrames(40); }
  void Down(vq::Device& d) {
    vq::Device::Scope scope(d);
    Health::Instance()->TakeHealth(1000);
  }
  bool IsDown(vq::Device& d) { return Own<Health>(d)->isDead.value(); }
  // Frames until the downed vehicle of `d` is back on its wheels (or `limit`).
  int FramesUntilRevived(vq::Device& d, int limit) {
    int frames = 0;
    while (IsDown(d) && frames < limit) {
      bed.StepFrames(1);
      ++frames;
    }
    return frames;
  }
  static constexpr glm::vec3 kDownedAt{-3.0f, 0.05f, -20.0f};
  static constexpr glm::vec3 kFarAway{0.0f, 0.05f, 10.0f};
};

TEST_F(Squad, AHitPastZeroDownsTheVehicleOnceAndTheHostCountsOneDown) {
  vq::Device& owner = bed.client(0);
  Health* health = Own<Health>(owner);
  health->currentHealth = 10;
  {
    vq::Device::Scope scope(owner);
    health->TakeHealth(15);
  }
  EXPECT_EQ(health->currentHealth, 0);
  EXPECT_TRUE(health->isDead.value()) << "the owner's copy goes down at once";
  ASSERT_TRUE(bed.StepUntil([&] { return OnHost<PlayerStats>(owner)->downs.value() == 1; }, 30));
  EXPECT_TRUE(OnHost<Health>(owner)->isDead.value());
  // A hit while down keeps it at 0 and counts no second down.
  {
    vq::Device::Scope scope(owner);
    health->TakeHealth(15);
  }
  bed.StepFrames(30);
  EXPECT_EQ(health->currentHealth, 0);
  EXPECT_EQ(OnHost<PlayerStats>(owner)->downs.value(), 1);
  for (const auto& d : bed.devices()) {
    SCOPED_TRACE(d->name());
    EXPECT_EQ(NetTestbed::FindBehaviour<PlayerStats>(*d, Vehicle(owner)->netId())->downs.value(), 1);
    Revive* revive = NetTestbed::FindBehaviour<Revive>(*d, Vehicle(owner)->netId());
    EXPECT_TRUE(revive->showReviveBar) << "every device shows the revive bar";
    EXPECT_TRUE(revive->smoke->isPlaying());
  }
}

// One teammate: the host adds one physics step (0.02 s) per command, one command per
// physics step, so about 3 seconds; two teammates: about half that.
TEST_F(Squad, ReviveTakesThreeSecondsWithOneTeammateAndHalfWithTwo) {
  struct Case {
    int teammates;
    int minFrames, maxFrames;
  };
  const Case cases[] = {{1, 148, 160}, {2, 73, 85}};
  vq::Device& downed = bed.client(0);
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} teammate(s)", c.teammates));
    Place(downed, kDownedAt);
    Place(bed.client(1), kDownedAt + glm::vec3(3.0f, 0.0f, 0.0f));
    Place(bed.host(), c.teammates == 2 ? kDownedAt + glm::vec3(-3.0f, 0.0f, 0.0f) : kFarAway);
    Settle();
    Down(downed);
    const int frames = FramesUntilRevived(downed, 400);
    EXPECT_GE(frames, c.minFrames);
    EXPECT_LE(frames, c.maxFrames);
    ++round;
    bed.StepFrames(10);
    EXPECT_EQ(Own<Health>(downed)->currentHealth, Health::kRevivedHealth);
    EXPECT_FLOAT_EQ(OnHost<Revive>(downed)->reviveTime.value(), 0.0f) << "the next down starts from scratch";
    EXPECT_FALSE(OnHost<Health>(downed)->isDead.value());
    // The credit goes to the teammate last seen in the zone.
    const int credited =
        OnHost<PlayerStats>(bed.client(1))->revives.value() + OnHost<PlayerStats>(bed.host())->revives.value();
    EXPECT_EQ(credited, round);
    vq::Device::Scope scope(downed);
    bed.StepFrames(60);
    EXPECT_EQ(UIReferences::Instance()->healthText->text, "50%");
  }
  EXPECT_EQ(OnHost<PlayerStats>(downed)->downs.value(), 2);
}

// Each row on a match of its own: a vehicle comes back only by a revive the host
// timed, so a row's downs cannot be undone for the next.
struct TimerRow {
  const char* what;
  float sqrDistance;
  bool teammateDown;
  bool advances;
};
// Printed by what the row is, so the test's name (and ctest's) stays the same run to run.
void PrintTo(const TimerRow& row, std::ostream* out) { *out << row.what; }
struct SquadRow : Squad, ::testing::WithParamInterface<TimerRow> {};

TEST_P(SquadRow, NeitherADownedTeammateNorOneJustOutOfRangeAdvancesTheTimer) {
  const TimerRow& c = GetParam();
  vq::Device& downed = bed.client(0);
  vq::Device& teammate = bed.client(1);
  Place(bed.host(), kFarAway);
  Place(downed, kDownedAt);
  Place(teammate, kDownedAt + glm::vec3(std::sqrt(c.sqrDistance), 0.0f, 0.0f));
  Settle();
  const float sqr =
      vq::SqrDistance(Vehicle(downed)->transform().position(),
                      NetTestbed::FindBehaviour<Player>(downed, Vehicle(teammate)->netId())->transform().position());
  ASSERT_NEAR(sqr, c.sqrDistance, 0.1f);
  if (c.teammateDown) {
    // The downed device must see the teammate down before it goes down itself.
    Down(teammate);
    ASSERT_TRUE(bed.StepUntil(
        [&] { return NetTestbed::FindBehaviour<Health>(downed, Vehicle(teammate)->netId())->isDead.value(); }, 30));
  }
  ASSERT_FLOAT_EQ(OnHost<Revive>(downed)->reviveTime.value(), 0.0f);
  Down(downed);
  bed.StepFrames(50);
  EXPECT_EQ(OnHost<Revive>(downed)->reviveTime.value() > 0.0f, c.advances);
}

INSTANTIATE_TEST_SUITE_P(Rows, SquadRow,
                         ::testing::Values(TimerRow{"living teammate at squared distance 31", 31.0f, false, true},
                                           TimerRow{"living teammate at squared distance 33", 33.0f, false, false},
                                           TimerRow{"downed teammate close by", 9.0f, true, false}),
                         [](const ::testing::TestParamInfo<TimerRow>& row) {
                           return std::string(row.param.teammateDown ? "DownedTeammate" : "LivingTeammateAt") +
                                  (row.param.teammateDown ? ""
                                                          : std::to_string(static_cast<int>(row.param.sqrDistance)));
                         });

TEST_F(Squad, ARevivalCreditForSomethingThatIsNoVehicleIsIgnored) {
  vq::Device& owner = bed.client(0);
  Revive* revive = Own<Revive>(owner);
  vq::GameObject* roster = nullptr;
  {
    vq::Device::Scope scope(owner);
    roster = &PlayerList::Instance()->gameObject();  // networked, but no counters
    revive->CmdRegistreRevive(roster);
    revive->CmdRegistreRevive(nullptr);
  }
  bed.StepFrames(5);
  EXPECT_TRUE(bed.host().log().Contains(vq::LogLevel::Warning,
                                        "Refused Revive.CmdRegistreRevive from connection 1: \"PlayerList\" has no "
                                        "player counters"));
  for (const auto& d : bed.devices()) {
    vq::Device::Scope scope(*d);
    for (PlayerStats* stats : d->FindComponents<PlayerStats>()) EXPECT_EQ(stats->revives.value(), 0);
  }
}

// The revive keeps time whatever the frame rate: a host and a client both running at
// 30, 60, 120 or 240 frames a second, the downed vehicle the host's own or the
// client's. One teammate in range brings it back after 3 s of game time on the host's
// timer (within a physics step); the owner sees it at once on the host, and up to one
// sync interval later on a client.
TEST(ReviveTiming, OneTeammateTakesThreeSecondsAtEveryFrameRate) {
  for (const float fps : {30.0f, 60.0f, 120.0f, 240.0f}) {
    for (const bool hostDown : {true, false}) {
      SCOPED_TRACE(fmt::format("{} fps, the {}'s vehicle down", fps, hostDown ? "host" : "client"));
      auto options = vqtest::GameTestbedOptions(1);
      options.frameTime = 1.0f / fps;
      NetTestbed bed(options);
      vqtest::SetCapacity(bed, 2);
      ASSERT_TRUE(bed.StartAll());
      vq::Device& owner = hostDown ? bed.host() : bed.client(0);
      vq::Device& teammate = hostDown ? bed.client(0) : bed.host();
      auto place = [](vq::Device& d, glm::vec3 at) {
        vq::Device::Scope scope(d);
        Player* p = Player::Instance().get();
        p->transform().SetPosition(at);
        p->rb->SetVelocity(glm::vec3(0.0f));
      };
      const glm::vec3 downedAt{-3.0f, 0.05f, -20.0f};
      place(owner, downedAt);
      place(teammate, downedAt + glm::vec3(3.0f, 0.0f, 0.0f));
      bed.StepFrames(static_cast<int>(fps));  // a second for the copies to settle
      const std::uint32_t id = bed.LocalVehicle(owner)->netId();
      Revive* onHost = NetTestbed::FindBehaviour<Revive>(bed.host(), id);
      Health* own = NetTestbed::FindBehaviour<Health>(owner, id);
      {
        vq::Device::Scope scope(owner);
        own->TakeHealth(1000);
      }
      const double downAt = bed.host().clock().time();
      const int limit = static_cast<int>(fps * 10.0f);
      ASSERT_TRUE(bed.StepUntil([&] { return onHost->reviveTime.value() >= Revive::kReviveSeconds; }, limit));
      const double timerFull = bed.host().clock().time() - downAt;
      ASSERT_TRUE(bed.StepUntil([&] { return !own->isDead.value(); }, limit));
      const double revived = bed.host().clock().time() - downAt;
      const double step = bed.host().clock().fixedDeltaTime();
      const double frame = options.frameTime;
      // Within a step, and the frames that carry the first command and see the last.
      EXPECT_GE(timerFull, Revive::kReviveSeconds - step);
      EXPECT_LE(timerFull, Revive::kReviveSeconds + step + 2.0 * frame);
      const double seen = hostDown ? frame : onHost->syncInterval + 2.0 * frame;
      EXPECT_LE(revived - timerFull, seen + 1e-6);
    }
  }
}

}  // namespace
}  // namespace velquor
