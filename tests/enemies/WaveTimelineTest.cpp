// The wave routine at 60 frames per second on a single-player host: when waves begin,
// how many enemies each brings, and the waves past the table's last line.
#include <gtest/gtest.h>

#include "EnemyTestbed.hpp"

namespace velquor {
namespace {

using vqtest::EnemyMatch;
using vqtest::kTableHeader;
using vqtest::WaveSettings;

constexpr float kFrame = 1.0f / 60.0f;

// Kills every living enemy on the host the way the kill bomb does: health to 0.
void KillAll(EnemyMatch& m) {
  vq::Device::Scope scope(m.host());
  for (const auto& e : m.spawner().enemiesAlives)
    if (EnemyAI* ai = e.get()) ai->health.Set(0.0f);
}

TEST(WaveTimeline, FirstWaveAfterTwoSecondsAndItsFirstEnemyAboutOneSecondPlusTheRateLater) {
  WaveSettings w;
  w.rate = 0.5f;
  EnemyMatch m(w);
  ASSERT_TRUE(m.started);
  // Count from the frame the roster reports every player joined.
  ASSERT_TRUE(m.bed.StepUntil([&] {
    vq::Device::Scope scope(m.host());
    return PlayerList::Instance()->allPlayersJoined.value();
  }));
  int frames = 0, waveFrame = -1, enemyFrame = -1;
  while (frames < 400 && enemyFrame < 0) {
    m.bed.StepFrames(1);
    ++frames;
    if (waveFrame < 0 && m.state(m.host()).waves.value() == 1) waveFrame = frames;
    if (m.spawner().enemiesSpawned == 1) enemyFrame = frames;
  }
  EXPECT_NEAR(waveFrame * kFrame, 2.0f, 2.5f * kFrame);
  EXPECT_NEAR((enemyFrame - waveFrame) * kFrame, 1.0f + w.rate, 2.5f * kFrame);
}

TEST(WaveTimeline, AnAmountOfFiveSpawnsFiveAndTheNextWaveComesAnIntervalAfterTheLastDeath) {
  WaveSettings w;
  w.table = std::string(kTableHeader) + "5;10;3;20;2;50;1\n3;10;3;20;2;50;1\n";
  w.rate = 0.1f;
  w.interval = 3.0f;
  EnemyMatch m(w);
  ASSERT_TRUE(m.started);
  ASSERT_TRUE(m.bed.StepUntil([&] { return m.spawner().enemiesSpawned == 5; }, 900));
  EXPECT_EQ(m.spawner().enemiesToSpawn, 5);
  m.bed.StepFrames(60);
  EXPECT_EQ(m.spawner().enemiesSpawned, 5) << "a wave spawns its amount and no more";
  EXPECT_EQ(m.spawner().EnemiesAlive(), 5);
  EXPECT_EQ(m.state(m.host()).waves.value(), 1);

  KillAll(m);
  ASSERT_TRUE(m.bed.StepUntil([&] { return m.spawner().enemiesAlives.empty(); }, 300));
  int frames = 0;
  while (frames < 400 && m.state(m.host()).waves.value() == 1) {
    m.bed.StepFrames(1);
    ++frames;
  }
  EXPECT_NEAR(frames * kFrame, w.interval, 2.5f * kFrame);
  EXPECT_EQ(m.state(m.host()).waves.value(), 2);
}

// The table's last line is used by every wave from its own on; each such wave aims
// for 20 more than the one before it, and each ends once that many have spawned.
TEST(WaveTimeline, WavesOnTheLastLineGrowByTwentyAndEachEnds) {
  WaveSettings w;
  w.table = std::string(kTableHeader) + "1;10;3;20;2;50;1\n";
  w.rate = 0.0f;
  w.interval = 0.5f;
  w.enemies = {"Baby"};
  EnemyMatch m(w);
  ASSERT_TRUE(m.started);
  for (int wave = 1; wave <= 2; ++wave) {
    SCOPED_TRACE(wave);
    const int target = 1 + 20 * wave;
    ASSERT_TRUE(m.bed.StepUntil(
        [&] {
          KillAll(m);
          return m.state(m.host()).waves.value() == wave && m.spawner().enemiesSpawned == target;
        },
        6000));
    EXPECT_EQ(m.spawner().enemiesToSpawn, target);
    // The wave is over: once its enemies are dead the next one begins.
    ASSERT_TRUE(m.bed.StepUntil(
        [&] {
          KillAll(m);
          return m.state(m.host()).waves.value() == wave + 1;
        },
        1200));
    EXPECT_EQ(m.spawner().enemiesSpawned, target) << "no enemy beyond the wave's target";
  }
}

TEST(WaveTimeline, ATableWithoutWaveLinesRunsTheMatchWithoutEnemies) {
  WaveSettings w;
  w.table = std::string(kTableHeader);
  EnemyMatch m(w);
  ASSERT_TRUE(m.started);
  m.bed.StepFrames(300);
  EXPECT_EQ(m.state(m.host()).waves.value(), 1);
  EXPECT_EQ(m.spawner().enemiesSpawned, 0);
  EXPECT_TRUE(m.host().log().Contains(vq::LogLevel::Error, "no wave line"));
}

}  // namespace
}  // namespace velquor
