// The spawner's choices on one device, step by step: where an enemy rises, which way
// it faces, whether it is mirrored, and the cap on living enemies.
#include <gtest/gtest.h>

#include <memory>

#include "core/PlayerList.hpp"
#include "enemies/EnemyAI.hpp"
#include "enemies/EnemySpawner.hpp"
#include "enemies/SpawnPoint.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/runtime/Device.hpp"
#include "scenes/ArenaLayout.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Player.hpp"

namespace velquor {
namespace {

struct SpawnerBench {
  vq::Device device{"bench", 7};
  vq::Device::Scope scope{device};
  EnemySpawner* spawner = nullptr;
  std::vector<Player*> players;

  SpawnerBench() {
    device.log().SetEcho(false);
    device.CreateObject("PlayerList").AddComponent<PlayerList>();
    vq::GameObject& o = device.CreateObject("EnemySpawner");
    o.transform().SetPosition({0.0f, 0.0f, 30.0f});
    spawner = &o.AddComponent<EnemySpawner>();
    spawner->difficultyCsv =
        "Amount;BabyHealth;BabySpeed;NormalHealth;NormalSpeed;GiantHealth;GiantSpeed\n5;10;3;20;2;50;1\n";
    spawner->LoadTable();
    spawner->enemies = {"Normal"};
    // Enough of an enemy for a spawn to go through when nothing stops it.
    device.templates().Register("Normal", [](vq::GameObject& root) { root.AddComponent<EnemyAI>(); });
  }
  Player& AddPlayer(glm::vec3 at) {
    vq::GameObject& o = device.CreateObject("Vehicle");
    o.SetTag("Player");
    o.transform().SetPosition(at);
    auto& health = o.AddComponent<Health>();
    auto& player = o.AddComponent<Player>();
    player.health = health;
    players.push_back(&player);
    return player;  // it joins the roster on its first frame
  }
  SpawnPoint& AddPoint(glm::vec3 at) {
    vq::GameObject& o = device.CreateObject("SpawnPoint");
    o.transform().SetPosition(at);
    auto& point = o.AddComponent<SpawnPoint>();
    point.layerMask = arena::kSpawnBlockMask;
    spawner->spawnPoints.emplace_back(&point);
    return point;
  }
  void Block(glm::vec3 at) {
    vq::GameObject& o = device.CreateObject("Wall");
    o.SetLayer(arena::kLayerWall);
    o.transform().SetPosition(at);
    o.AddComponent<vq::BoxCollider>(glm::vec3(1.0f));
  }
  // One frame: the colliders settle into the world and the points check themselves.
  void Frame() { device.Step(1.0f / 60.0f); }
};

TEST(SpawnPoints, SpawnsTakeThePlayersInTurnAndSkipBlockedPoints) {
  SpawnerBench b;
  b.AddPlayer({-20, 0, -20});
  b.AddPlayer({20, 0, 20});
  const glm::vec3 nearFirst{-18, 0, -18}, nextToFirst{-13, 0, -20}, nearSecond{18, 0, 18};
  b.AddPoint(nearSecond);
  b.AddPoint(nextToFirst);
  b.AddPoint(nearFirst);
  b.Frame();
  // Downed or not, every player takes a turn in roster order.
  b.players[1]->health->isDead.Set(true);
  EXPECT_EQ(b.spawner->RandomSpawnPoint(), nearFirst);
  EXPECT_EQ(b.spawner->RandomSpawnPoint(), nearSecond);
  EXPECT_EQ(b.spawner->RandomSpawnPoint(), nearFirst);
  // Something solid within 2 units of the nearest point: the next nearest is used.
  b.Block(nearFirst + glm::vec3(1.5f, 0.5f, 0.0f));
  b.Frame();
  EXPECT_EQ(b.spawner->RandomSpawnPoint(), nearSecond);
  EXPECT_EQ(b.spawner->RandomSpawnPoint(), nextToFirst);
  // A third player joining later enters the rotation after the others.
  b.AddPlayer({20, 0, -20});
  const glm::vec3 nearThird{18, 0, -18};
  b.AddPoint(nearThird);
  b.Frame();
  EXPECT_EQ(b.spawner->RandomSpawnPoint(), nearSecond);
  EXPECT_EQ(b.spawner->RandomSpawnPoint(), nearThird);
}

TEST(SpawnPoints, NoFreePointAndAPointAtTheOriginBothMeanNoSpawn) {
  SpawnerBench b;
  b.AddPlayer({0, 0, 3});
  // The point at the origin is the nearest and free, yet it stands for "none".
  b.AddPoint({0, 0, 0});
  b.AddPoint({0, 0, 20});
  b.Frame();
  EXPECT_EQ(b.spawner->RandomSpawnPoint(), glm::vec3(0.0f));
  b.Block({0, 0.5f, 21});
  b.Frame();
  b.spawner->spawnPoints.erase(b.spawner->spawnPoints.begin());  // only the blocked one left
  EXPECT_EQ(b.spawner->RandomSpawnPoint(), glm::vec3(0.0f));
  b.Frame();
  // With a free point elsewhere the spawn goes through (as far as this bench goes).
  b.AddPoint({0, 0, 10});
  b.Frame();
  b.spawner->Spawn();
  EXPECT_EQ(b.spawner->enemiesSpawned, 1);
}

TEST(SpawnPoints, ASpawnAtTheOriginPointMakesNothing) {
  SpawnerBench b;
  b.AddPlayer({0, 0, 3});
  b.AddPoint({0, 0, 0});
  b.AddPoint({0, 0, 20});
  b.Frame();
  b.spawner->Spawn();
  EXPECT_EQ(b.spawner->enemiesSpawned, 0);
  EXPECT_TRUE(b.spawner->enemiesAlives.empty());
  EXPECT_EQ(b.device.FindObject("Normal"), nullptr);
}

TEST(SpawnPoints, NewEnemiesFaceThePlayerNearestTheSpawnerEarlierOnATie) {
  SpawnerBench b;  // the spawner stands at (0, 0, 30)
  b.AddPlayer({-5, 0, 20});
  b.AddPlayer({5, 0, 20});  // as near as the first: the first wins
  b.AddPlayer({0, 0, -10});
  b.Frame();
  EXPECT_EQ(b.spawner->NearestPlayer(), glm::vec3(-5, 0, 20));
  b.players[0]->transform().SetPosition({-6, 0, 20});
  EXPECT_EQ(b.spawner->NearestPlayer(), glm::vec3(5, 0, 20));
}

TEST(SpawnPoints, AboutHalfTheEnemiesAreMirrored) {
  SpawnerBench b;
  int mirrored = 0;
  constexpr int kDraws = 400;
  for (int i = 0; i < kDraws; ++i) {
    const glm::vec3 s = b.spawner->RandomFlip({1.0f, 1.0f, 1.0f});
    EXPECT_EQ(std::abs(s.x), 1.0f);
    EXPECT_EQ(s.y, 1.0f);
    mirrored += s.x < 0.0f ? 1 : 0;
  }
  EXPECT_GT(mirrored, kDraws * 4 / 10);
  EXPECT_LT(mirrored, kDraws * 6 / 10);
}

TEST(SpawnCap, OneHundredAliveStopsSpawningUntilNinety) {
  SpawnerBench b;
  std::vector<vq::Ref<EnemyAI>> pool;
  for (int i = 0; i < 100; ++i) pool.emplace_back(&b.device.CreateObject("Enemy").AddComponent<EnemyAI>());
  auto alive = [&](std::size_t n) {
    b.spawner->enemiesAlives.assign(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(n));
    b.spawner->UpdateCap();
    return b.spawner->maxEnemiesOnScreen;
  };
  // Rising from below, 95 still spawns; 100 stops it; falling back, 95 and 91 keep it
  // stopped and 90 releases it.
  const struct {
    std::size_t alive;
    bool capped;
  } steps[] = {{50, false}, {95, false}, {99, false}, {100, true}, {95, true}, {91, true}, {90, false}, {95, false}};
  for (const auto& s : steps) EXPECT_EQ(alive(s.alive), s.capped) << s.alive << " alive";
  alive(100);
  b.AddPlayer({0, 0, 3});
  b.AddPoint({0, 0, 10});
  b.Frame();
  b.spawner->Spawn();
  EXPECT_EQ(b.spawner->enemiesSpawned, 0) << "no spawn while capped";
}

}  // namespace
}  // namespace velquor
