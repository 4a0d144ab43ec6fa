#pragma once
// Keeps a bot match at a chosen load: the host tops its living enemies up to a count
// (from the spawner's templates with its difficulty, so they are spawned, steered and
// replicated as in a wave), every device tops its bullets in flight up to a count, and the local
// vehicle's health is kept full so the bots stay in the match for the whole run.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "EnemyAim.hpp"
#include "enemies/EnemyAI.hpp"
#include "enemies/EnemySpawner.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"
#include "scenes/Arena.hpp"
#include "BulletTemplates.hpp"
#include "vehicle/Bullet.hpp"
#include "vehicle/Health.hpp"

namespace vqbench {

struct MatchLoad {
  int enemies = 100;
  int bullets = 300;
};

class MatchHold {
 public:
  // At most this many new enemies and bullets a frame, so the load builds up over
  // the warm-up instead of in one frame.
  static constexpr int kEnemiesPerFrame = 4;
  static constexpr int kBulletsPerFrame = 40;

  MatchHold(MatchLoad load, unsigned seed)
      : load_(load), rng_(seed), bulletTemplate_(velquor::BulletTemplateNames()[0]) {}

  // The object id of the first bullet the last Apply made (0: none): the bullets from
  // it on are the bench's, those before it the guns'.
  std::uint64_t firstBulletId() const { return firstBulletId_; }

  // Runs once a frame on `device`, after its step.
  void Apply(vq::Device& device, bool host) {
    vq::Device::Scope scope(device);
    firstBulletId_ = 0;
    if (velquor::Health* health = velquor::Health::Instance().get()) health->currentHealth = health->maxHealth;
    int bullets = 0;
    device.VisitComponents<velquor::Bullet>([&](const velquor::Bullet& b) {
      bullets += b.ended() ? 0 : 1;
      return true;
    });
    std::uniform_real_distribution<float> across(-12.0f, 12.0f), yaw(0.0f, 360.0f);
    for (int i = 0; i < std::min(kBulletsPerFrame, load_.bullets - bullets); ++i) {
      const glm::quat rotation = vq::YawRotation(yaw(rng_));
      vq::GameObject* made = device.Instantiate(bulletTemplate_, {across(rng_), 0.6f, across(rng_)}, rotation);
      if (velquor::Bullet* bullet = made ? made->GetComponent<velquor::Bullet>() : nullptr) {
        bullet->direction = made->transform().forward();
        if (firstBulletId_ == 0) firstBulletId_ = made->id();
      }
    }
    if (!host) return;
    velquor::EnemySpawner* spawner = velquor::EnemySpawner::Instance().get();
    if (!spawner) return;
    const int missing = load_.enemies - velquor::app::LivingEnemies(device);
    for (int i = 0; i < std::min(kEnemiesPerFrame, missing); ++i) SpawnEnemy(device, *spawner);
  }

 private:
  // As the spawner spawns, but near any of the arena's spawn points whether or not an
  // enemy still stands on it (the spawner waits for a free one, which caps how fast a
  // load builds up) and past the spawner's on-screen limit.
  void SpawnEnemy(vq::Device& device, velquor::EnemySpawner& spawner) {
    if (spawner.enemies.empty()) return;
    const auto points = velquor::ArenaSpawnPoints();
    std::uniform_int_distribution<std::size_t> point(0, points.size() - 1), kind(0, spawner.enemies.size() - 1);
    std::uniform_real_distribution<float> offset(-2.0f, 2.0f);
    const glm::vec3 at = points[point(rng_)] + glm::vec3(offset(rng_), 0.0f, offset(rng_));
    vq::GameObject* enemy = device.Instantiate(spawner.enemies[kind(rng_)], at, vq::IdentityRotation());
    velquor::EnemyAI* ai = enemy ? enemy->GetComponent<velquor::EnemyAI>() : nullptr;
    if (!ai) return;
    spawner.Difficulty(*ai);
    spawner.enemiesAlives.emplace_back(ai);
    vq::NetworkManager::Of(device).Spawn(*enemy);
  }

  MatchLoad load_;
  std::mt19937 rng_;
  std::uint64_t firstBulletId_ = 0;
  std::string bulletTemplate_;
};

}  // namespace vqbench
