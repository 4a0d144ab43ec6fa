#pragma once
// Keeps a bot match at a chosen load: the host tops its living enemies up to a count
// (through the game's own spawner, so they are spawned, steered and replicated as in
// a wave), every device tops its bullets in flight up to a count, and the local
// vehicle's health is kept full so the bots stay in the match for the whole run.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "EnemyAim.hpp"
#include "enemies/EnemySpawner.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"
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

  // Runs once a frame on `device`, after its step.
  void Apply(vq::Device& device, bool host) {
    vq::Device::Scope scope(device);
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
      if (velquor::Bullet* bullet = made ? made->GetComponent<velquor::Bullet>() : nullptr)
        bullet->direction = made->transform().forward();
    }
    if (!host) return;
    velquor::EnemySpawner* spawner = velquor::EnemySpawner::Instance().get();
    if (!spawner) return;
    const int missing = load_.enemies - velquor::app::LivingEnemies(device);
    for (int i = 0; i < std::min(kEnemiesPerFrame, missing); ++i) {
      // The spawner's own cap stops at its on-screen limit; a load above it is asked for.
      spawner->maxEnemiesOnScreen = false;
      spawner->Spawn();
    }
  }

 private:
  MatchLoad load_;
  std::mt19937 rng_;
  std::string bulletTemplate_;
};

}  // namespace vqbench
