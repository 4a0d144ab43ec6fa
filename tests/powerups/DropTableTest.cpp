// The drop table: the odds of each outcome, the weapons unlocked as the waves go by,
// and tables that leave no ticket or no empty outcome.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "enemies/EnemyTestbed.hpp"
#include "platform/runtime/Device.hpp"
#include "powerups/PowerUpSpawner.hpp"

namespace velquor {
namespace {

// A spawner on a bare device, with its scene settings filled in before it wakes.
struct SpawnerFixture {
  SpawnerFixture(std::vector<int> weights, std::vector<std::string> pickups, std::vector<std::string> weapons)
      : device("drops", 7), scope(device) {
    device.log().SetEcho(false);
    device.templates().Register("Spawner", [=](vq::GameObject& root) {
      auto& s = root.AddComponent<PowerUpSpawner>();
      s.probabilities = weights;
      s.powerUpsPrefab = pickups;
      s.weaponsPrefab = weapons;
    });
    spawner = device.Instantiate("Spawner")->GetComponent<PowerUpSpawner>();
  }

  // Share of `draws` draws per template name ("" for no drop).
  std::map<std::string, double> Shares(int draws) {
    std::map<std::string, int> counts;
    for (int i = 0; i < draws; ++i) {
      const std::string* chosen = spawner->DrawTemplate();
      ++counts[chosen ? *chosen : std::string()];
    }
    std::map<std::string, double> shares;
    for (const auto& [name, count] : counts) shares[name] = static_cast<double>(count) / draws;
    return shares;
  }

  vq::Device device;
  vq::Device::Scope scope;
  PowerUpSpawner* spawner = nullptr;
};

TEST(DropTable, EachOutcomeDropsWithItsShareOfTheTickets) {
  SpawnerFixture f({3, 1, 2, 4}, {"A", "B"}, {"W0", "W1"});
  ASSERT_EQ(f.spawner->randomProbabilities.size(), 10u);
  auto shares = f.Shares(10000);
  EXPECT_NEAR(shares["A"], 0.3, 0.02);
  EXPECT_NEAR(shares["B"], 0.1, 0.02);
  EXPECT_NEAR(shares["W0"], 0.2, 0.02) << "only the first weapon is unlocked at the start";
  EXPECT_NEAR(shares[""], 0.4, 0.02);
  EXPECT_EQ(shares.count("W1"), 0u);
}

TEST(DropTable, AZeroWeightForNoDropMakesEveryEnemyDrop) {
  SpawnerFixture f({3, 1, 2, 0}, {"A", "B"}, {"W0"});
  auto shares = f.Shares(10000);
  EXPECT_EQ(shares.count(""), 0u);
  EXPECT_NEAR(shares["A"], 0.5, 0.02);
}

TEST(DropTable, WeightsThatSumToZeroDropNothingAndSaySo) {
  SpawnerFixture f({0, 0, 0}, {"A"}, {"W0"});
  EXPECT_TRUE(f.device.log().Contains(vq::LogLevel::Error, "sum to 0"));
  EXPECT_TRUE(f.spawner->randomProbabilities.empty());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(f.spawner->DrawTemplate(), nullptr);
}

TEST(DropTable, ATableThatDoesNotFitItsPickupsIsReportedAndDropsNothingForTheMissingOnes) {
  SpawnerFixture f({1, 1, 1, 1, 0}, {"A"}, {"W0"});  // three pickups' weights, one pickup
  EXPECT_TRUE(f.device.log().Contains(vq::LogLevel::Error, "5 weights for 1 pickups"));
  auto shares = f.Shares(3000);
  EXPECT_NEAR(shares["A"], 0.25, 0.04);
  EXPECT_NEAR(shares[""], 0.5, 0.04) << "the weight without a pickup drops nothing";
}

// The game scene's own table: about five pickups a wave of twenty, bombs rare.
TEST(DropTable, TheGamesTableLeavesAboutFivePickupsPerTwentyEnemies) {
  vqtest::WaveSettings w;
  w.waves = false;
  vqtest::EnemyMatch m(w);
  ASSERT_TRUE(m.started);
  vq::Device::Scope scope(m.host());
  EXPECT_FALSE(m.host().log().Contains(vq::LogLevel::Error, "PowerUpSpawner"));
  PowerUpSpawner& spawner = *PowerUpSpawner::instance();
  constexpr int kWaves = 1000;
  int pickups = 0, bombs = 0;
  for (int i = 0; i < 20 * kWaves; ++i) {
    const std::string* chosen = spawner.DrawTemplate();
    if (!chosen) continue;
    ++pickups;
    if (chosen->find("Bomb") != std::string::npos) ++bombs;
  }
  const double perWave = static_cast<double>(pickups) / kWaves;
  EXPECT_GE(perWave, 4.0);
  EXPECT_LE(perWave, 6.0);
  EXPECT_LT(static_cast<double>(bombs) / pickups, 0.15) << "bombs are rare finds";
}

// The match's spawner with only weapon tickets left, as the match state's waves
// unlock them.
TEST(DropTable, WeaponsUnlockEveryThirdWaveAndDropEquallyOften) {
  vqtest::WaveSettings w;
  w.waves = false;  // the spawner's first wave never ends: the test raises the waves
  vqtest::EnemyMatch m(w);
  ASSERT_TRUE(m.started);
  vq::Device::Scope scope(m.host());
  PowerUpSpawner& spawner = *PowerUpSpawner::instance();
  const int weaponTicket = static_cast<int>(spawner.probabilities.size()) - 2;
  spawner.randomProbabilities.assign(1, weaponTicket);
  GameState& state = *GameState::Instance();
  auto sharesAtWave = [&](int wave) {
    while (state.waves.value() < wave) state.AddWaves();
    std::map<std::string, int> counts;
    for (int i = 0; i < 6000; ++i) ++counts[*spawner.DrawTemplate()];
    std::map<std::string, double> shares;
    for (const auto& [name, count] : counts) shares[name] = count / 6000.0;
    return shares;
  };
  const auto& weapons = spawner.weaponsPrefab;
  ASSERT_GE(weapons.size(), 3u);

  auto two = sharesAtWave(2);
  EXPECT_EQ(two.size(), 1u);
  EXPECT_EQ(two[weapons[0]], 1.0) << "before wave 3 only the first weapon drops";
  auto three = sharesAtWave(3);
  EXPECT_EQ(three.size(), 2u);
  EXPECT_NEAR(three[weapons[0]], 0.5, 0.03);
  EXPECT_NEAR(three[weapons[1]], 0.5, 0.03);
  auto six = sharesAtWave(6);
  EXPECT_EQ(six.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(six[weapons[i]], 1.0 / 3.0, 0.03);

  // The last weapon comes at wave 3 x (weapons - 1); later waves add none.
  const int lastUnlock = 3 * static_cast<int>(weapons.size()) - 3;
  sharesAtWave(lastUnlock);
  EXPECT_EQ(spawner.unlockedWeapon, weapons);
  sharesAtWave(lastUnlock + 6);
  EXPECT_EQ(spawner.unlockedWeapon, weapons);
}

}  // namespace
}  // namespace velquor
