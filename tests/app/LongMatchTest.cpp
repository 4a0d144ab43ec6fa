// A seeded four-bot match over the in-memory network for a minute of game time (what
// the sanitizer tree plays in well under a minute): every vehicle stays in the arena,
// never even half into a wall or a building (before vehicles passed through one
// another and the pieces reached deep, this seed had one inside a building after
// 30 s), the bullets in flight stay under what the guns can keep in the air, and the
// host's objects stay bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "scenes/ArenaLayout.hpp"
#include "scenes/GunLayout.hpp"
#include "support/BotMatch.hpp"
#include "vehicle/Bullet.hpp"
#include "vehicle/KeepInArena.hpp"

namespace velquor {
namespace {

TEST(LongMatch, FourBotsPlayAMinuteWithTheVehiclesInsideAndBulletsAndObjectsBounded) {
  // 30 frames a second (the physics still steps 50 times) for a cheaper minute.
  constexpr float kFps = 30.0f;
  constexpr long kFrames = static_cast<long>(kFps) * 60;
  // Every gun firing all the time, every bullet flying its whole lifespan.
  constexpr int kMostBullets =
      4 * static_cast<int>(gun::kMuzzles.size()) * static_cast<int>(gun::kBulletLifetime / gun::kFireRate);
  // A hundred enemies with their parts and effects, every pickup, the bullets above and
  // the arena: a leak passes it within minutes.
  constexpr std::size_t kMostObjects = 4000;

  vqtest::BotMatch match(4, 6, 1.0f / kFps);
  vqtest::NetTestbed& bed = match.bed();
  ASSERT_TRUE(match.Now().started);
  std::vector<vq::Ref<KeepInArena>> vehicles;  // each device's own
  for (const auto& d : bed.devices())
    vehicles.emplace_back(bed.LocalVehicle(*d)->gameObject().GetComponent<KeepInArena>());
  int mostBullets = 0;
  std::size_t mostObjects = 0;
  long frame = 0;
  for (; frame < kFrames && !match.Now().allDown; ++frame) {
    match.Steer();
    bed.StepFrames(1);
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
      ASSERT_TRUE(vehicles[i]);
      vq::Device::Scope scope(*bed.devices()[i]);
      const glm::vec3 at = vehicles[i]->transform().position();
      ASSERT_FALSE(vehicles[i]->Misplaced(at))
          << bed.devices()[i]->name() << " frame " << frame << ": " << at.x << "," << at.y << "," << at.z;
    }
    if (frame % static_cast<long>(kFps) != 0) continue;
    for (const auto& d : bed.devices()) {
      vq::Device::Scope scope(*d);
      const int flying = Bullet::InFlight(*d);
      mostBullets = std::max(mostBullets, flying);
      ASSERT_LE(flying, kMostBullets) << d->name() << " frame " << frame;
      for (const Bullet* b : d->FindComponents<Bullet>())
        ASSERT_TRUE(b->ended() || arena::kArenaBox.Contains(b->transform().position())) << d->name();
    }
    mostObjects = std::max(mostObjects, bed.host().objectCount());
    ASSERT_LE(bed.host().objectCount(), kMostObjects) << "frame " << frame;
  }
  const vqtest::BotMatchResult r = match.Now();
  std::printf("long match: %.0f s of game time, wave %d, kills %d, at most %d bullets in flight and %zu objects\n",
              static_cast<double>(frame) / kFps, r.wave, r.kills, mostBullets, mostObjects);
  for (const auto& keeper : vehicles) EXPECT_EQ(keeper->putBacks, 0) << "nothing needed putting back";
}

}  // namespace
}  // namespace velquor
