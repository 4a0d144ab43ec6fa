// The bot at the sticks: what it holds for what it sees, and bots playing a match on
// the game's own rules (kills, a revive) over the in-memory network.
#include <gtest/gtest.h>

#include <vector>

#include "BotDriver.hpp"
#include "enemies/EnemyTestbed.hpp"
#include "support/BotMatch.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerStats.hpp"

namespace velquor {
namespace {

using app::BotDriver;
using app::BotSticks;
using app::BotView;

TEST(BotDriver, HoldsTheSticksThatFitWhatItSees) {
  struct Case {
    const char* what;
    BotView view;
    glm::vec2 move;  // the expected heading, (0,0) for standing still, kAnyMove when not checked
    glm::vec2 aim;
    bool fire;
  };
  const glm::vec2 o(0.0f);
  const glm::vec2 kAnyMove(9.0f);
  const Case cases[] = {
      {"no vehicle: hands off", {std::nullopt, false, {{5, 0}}, {}, {}}, o, o, false},
      {"down: hands off", {o, true, {{5, 0}}, {{0, 2}}, {}}, o, o, false},
      {"enemy too close: flees away and fires at it", {o, false, {{4, 0}}, {}, {}}, {-1, 0}, {1, 0}, true},
      {"downed teammate far: drives to it, shooting", {o, false, {{0, -12}}, {{8, 0}}, {}}, {1, 0}, {0, -1}, true},
      {"downed teammate close: holds in the zone, even with an enemy close",
       {o, false, {{-4, 0}}, {{2, 0}}, {}},
       o,
       {-1, 0},
       true},
      {"pickup near and clear: fetches it", {o, false, {{0, 13}}, {}, {{-6, 0}}}, {-1, 0}, {0, 1}, true},
      {"pickup out of reach: left lying", {o, false, {}, {}, {{0, 20}}}, kAnyMove, o, false},
      {"out of ammunition: fetches a pickup far off, past a close enemy, and holds fire",
       {o, false, {{4, 0}}, {}, {{20, 0}}, {}, true},
       {1, 0},
       {1, 0},
       false},
      {"out of ammunition with nothing to fetch: stops running",
       {o, false, {{4, 0}}, {}, {}, {}, true},
       o,
       {1, 0},
       false},
      {"out of ammunition, a teammate down: still drives to it",
       {o, false, {{0, -12}}, {{8, 0}}, {}, {}, true},
       {1, 0},
       {0, -1},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BotDriver bot(7);
    const BotSticks s = bot.Steer(c.view, 0.0);
    if (c.move == o) {
      EXPECT_EQ(s.move, o);
    } else if (c.move != kAnyMove) {
      EXPECT_GT(glm::dot(s.move, glm::normalize(c.move)), 0.85f) << s.move.x << "," << s.move.y;
    }
    if (c.aim == o) {
      EXPECT_EQ(s.aim, o);
    } else {
      EXPECT_NEAR(glm::dot(s.aim, c.aim), 1.0f, 1e-4f);
    }
    EXPECT_EQ(s.fire, c.fire);
    EXPECT_LE(glm::length(s.move), 1.0f + 1e-4f) << "a stick is at most fully pushed";
  }
}

TEST(BotDriver, CirclesAnEnemyAtTheSafeDistanceAndTurnsBackFromTheWalls) {
  BotDriver bot(3);
  // At the circling distance the bot moves sideways to the enemy, neither in nor out.
  BotSticks s = bot.Steer({glm::vec2(0.0f), false, {{BotDriver::kCircleDistance, 0}}, {}, {}}, 0.0);
  EXPECT_NEAR(std::abs(s.move.y), 1.0f, 0.05f);
  // A pickup lying next to that enemy is left there: still circling.
  s = bot.Steer({glm::vec2(0.0f), false, {{BotDriver::kCircleDistance, 0}}, {}, {{10, 0}}}, 0.0);
  EXPECT_NEAR(std::abs(s.move.y), 1.0f, 0.05f);
  // Far from the enemy it closes in while circling.
  s = bot.Steer({glm::vec2(0.0f), false, {{25, 0}}, {}, {}}, 0.0);
  EXPECT_GT(s.move.x, 0.3f);
  // Nothing around, at the arena's edge: the wandering turns inwards, whatever heading.
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    BotDriver wanderer(seed);
    s = wanderer.Steer({glm::vec2(29.0f, 0.0f), false, {}, {}, {}}, 0.0);
    EXPECT_LT(s.move.x, 0.0f) << "seed " << seed;
  }
}

TEST(BotDriver, BacksOffAWallItIsStuckAgainst) {
  BotDriver bot(5);
  const BotView pinned{glm::vec2(0.0f), false, {}, {{20, 0}}, {}};  // a teammate behind a wall
  EXPECT_GT(bot.Steer(pinned, 0.0).move.x, 0.9f);
  // A second later it has not moved: it tries another heading for a moment, then the
  // teammate again.
  const glm::vec2 unstick = bot.Steer(pinned, BotDriver::kStuckSeconds).move;
  EXPECT_LT(glm::dot(unstick, glm::vec2(1, 0)), 0.99f);
  EXPECT_NEAR(glm::length(unstick), 1.0f, 1e-4f);
  EXPECT_GT(bot.Steer(pinned, BotDriver::kStuckSeconds + BotDriver::kUnstickSeconds + 0.01).move.x, 0.9f);
}

// Before each frame every device's bot takes the sticks, as the program's frame hook
// does.
void StepWithBots(vqtest::EnemyMatch& m, std::vector<BotDriver>& bots, int frames) {
  for (int f = 0; f < frames; ++f) {
    for (std::size_t i = 0; i < bots.size(); ++i) {
      vq::Device& d = *m.bed.devices()[i];
      vq::Device::Scope scope(d);
      app::HoldSticks(d, bots[i].Steer(app::ViewOf(d), d.clock().time()));
    }
    m.bed.StepFrames(1);
  }
}

TEST(BotDriver, BotsKillEnemiesAndReviveADownedTeammate) {
  vqtest::WaveSettings w;
  w.clients = 1;
  vqtest::EnemyMatch m(w);
  ASSERT_TRUE(m.started);
  std::vector<BotDriver> bots{BotDriver(1), BotDriver(2)};
  auto kills = [&](vq::Device& d) { return m.Own<PlayerStats>(d)->kills.value(); };
  StepWithBots(m, bots, 60 * 40);
  EXPECT_GT(kills(m.host()) + kills(m.bed.client(0)), 0) << "the bots shot enemies down";
  // The client goes down; the host's bot drives over and revives it.
  {
    vq::Device::Scope scope(m.bed.client(0));
    Health::Instance()->TakeHealth(100000);
  }
  auto clientDown = [&] { return m.Own<Health>(m.bed.client(0))->isDead.value(); };
  m.bed.StepFrames(5);
  ASSERT_TRUE(clientDown());
  const int revivesBefore = m.Own<PlayerStats>(m.host())->revives.value();
  int frames = 0;
  while (clientDown() && !m.Own<Health>(m.host())->isDead.value() && frames < 60 * 30) {
    StepWithBots(m, bots, 1);
    ++frames;
  }
  ASSERT_FALSE(m.Own<Health>(m.host())->isDead.value()) << "the reviving bot kept clear of the enemies";
  EXPECT_FALSE(clientDown()) << "revived within 30 s";
  m.bed.StepFrames(10);
  EXPECT_EQ(m.Own<PlayerStats>(m.host())->revives.value(), revivesBefore + 1) << "the reviving bot was credited";
}

// Four bots on the game's own difficulty table hold out to wave 5 or later; one that
// goes down there (by the enemies or, when they never manage, by a blow of the test's)
// is brought back by the others.
TEST(BotDriver, FourBotsReachTheFifthWaveAndReviveEachOther) {
  vqtest::BotMatch match(4, 5);
  vqtest::BotMatchResult r = match.Play(60L * 60 * 4, [](const vqtest::BotMatchResult& now) { return now.wave >= 5; });
  ASSERT_TRUE(r.started);
  std::printf("four bots: wave %d, kills %d, revives %d, %ld frames%s\n", r.wave, r.kills, r.revives, r.frames,
              r.allDown ? ", all down" : "");
  ASSERT_GE(r.wave, 5);
  if (r.revives == 0) {
    vq::Device& downed = match.bed().client(1);
    vq::Device::Scope scope(downed);
    Health::Instance()->TakeHealth(100000);
  }
  r = match.Play(60L * 30, [](const vqtest::BotMatchResult& now) { return now.revives > 0; });
  EXPECT_GT(r.revives, 0) << "a teammate drove over and revived the downed bot";
  EXPECT_FALSE(r.allDown);
  // Players who shoot, take pickups and revive as the game plays them ask the host for
  // nothing it refuses.
  EXPECT_FALSE(match.bed().host().log().Contains(vq::LogLevel::Warning, "Refused "));
}

}  // namespace
}  // namespace velquor
