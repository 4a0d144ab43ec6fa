#pragma once
// The game on the multi-device testbed with the wave spawner's scene settings chosen
// by the test: the table, the spawn pace, the pause between waves and the size mix.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/GameState.hpp"
#include "core/PlayerList.hpp"
#include "enemies/EnemyAI.hpp"
#include "enemies/EnemySpawner.hpp"
#include "enemies/SpawnPoint.hpp"
#include "platform/net/NetworkManager.hpp"
#include "scenes/GameScene.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerStats.hpp"

namespace vqtest {

inline constexpr const char* kTableHeader =
    "Amount;BabyHealth;BabySpeed;NormalHealth;NormalSpeed;GiantHealth;GiantSpeed\n";

struct WaveSettings {
  std::string table = std::string(kTableHeader) + "5;10;3;20;2;50;1\n5;10;3;20;2;50;1\n";
  float rate = 0.5f;
  float interval = 3.0f;
  std::vector<std::string> enemies{"Normal"};
  int clients = 0;
  std::uint32_t seed = 1;
  // When false the waves bring no enemies (for tests that spawn enemies themselves).
  bool waves = true;
  // When set, enemies rise only at the arena's spawn point nearest this place.
  std::optional<glm::vec3> onlySpawnPointNear;
  // More templates for the test, registered on every device.
  std::function<void(vq::Device&)> extraSetUp;
};

inline vqtest::NetTestbedOptions EnemyTestbedOptions(const WaveSettings& w) {
  vqtest::NetTestbedOptions o = GameTestbedOptions(w.clients);
  o.seed = w.seed;
  auto base = o.setUp;
  o.setUp = [base, w](vq::Device& d) {
    base(d);
    if (w.extraSetUp) w.extraSetUp(d);
    d.scenes().Register(velquor::GameSceneLayout::kSceneName, [w](vq::Device& dev) {
      velquor::BuildGameScene(dev);
      if (velquor::EnemySpawner* s = dev.FindComponent<velquor::EnemySpawner>()) {
        s->difficultyCsv = w.table;
        s->rate = w.rate;
        s->interval = w.interval;
        s->enemies = w.enemies;
        if (!w.waves) s->enemies.clear();  // waves come, but bring no enemies
        if (w.onlySpawnPointNear) {
          auto nearest = std::min_element(s->spawnPoints.begin(), s->spawnPoints.end(), [&](auto& a, auto& b) {
            return glm::distance(a->transform().position(), *w.onlySpawnPointNear) <
                   glm::distance(b->transform().position(), *w.onlySpawnPointNear);
          });
          s->spawnPoints = {*nearest};
        }
      }
    });
  };
  return o;
}

// A match on the testbed, with the host's capacity set to every device.
struct EnemyMatch {
  explicit EnemyMatch(const WaveSettings& w = {}) : bed(EnemyTestbedOptions(w)) {
    SetCapacity(bed, w.clients + 1);
    started = bed.StartAll();
  }

  vq::Device& host() { return bed.host(); }
  velquor::EnemySpawner& spawner() {
    vq::Device::Scope scope(host());
    return *velquor::EnemySpawner::Instance();
  }
  velquor::GameState& state(vq::Device& device) {
    vq::Device::Scope scope(device);
    return *velquor::GameState::Instance();
  }
  template <class T>
  T* On(vq::Device& device, vq::NetworkIdentity* identity) {
    return identity ? vqtest::NetTestbed::FindBehaviour<T>(device, identity->netId()) : nullptr;
  }
  // The host's copy of a device's vehicle behaviour.
  template <class T>
  T* HostCopyOf(vq::Device& owner) {
    return On<T>(host(), bed.LocalVehicle(owner));
  }
  template <class T>
  T* Own(vq::Device& owner) {
    return On<T>(owner, bed.LocalVehicle(owner));
  }

  // Host: an enemy of `templateName` at `position`, spawned on every device.
  velquor::EnemyAI* SpawnEnemy(const char* templateName, glm::vec3 position, float health, float speed) {
    vq::Device::Scope scope(host());
    vq::GameObject* o = host().Instantiate(templateName, position);
    if (!o) return nullptr;
    velquor::EnemyAI* ai = o->GetComponent<velquor::EnemyAI>();
    ai->health.Set(health);
    ai->defaultSpeed = speed;
    if (velquor::EnemySpawner* s = velquor::EnemySpawner::Instance().get()) s->enemiesAlives.emplace_back(ai);
    vq::NetworkManager::Of(host()).Spawn(*o);
    return ai;
  }
  // SpawnEnemy, stepped until the enemy has risen (its agent is placed); null when it
  // did not spawn or never rose.
  velquor::EnemyAI* SpawnRisenEnemy(const char* templateName, glm::vec3 position, float health, float speed) {
    vq::Ref<velquor::EnemyAI> enemy(SpawnEnemy(templateName, position, health, speed));
    if (!enemy || !bed.StepUntil([&] { return enemy && enemy->initialized; }, 200)) return nullptr;
    return enemy.get();
  }
  // The copy of a host enemy on another device.
  velquor::EnemyAI* CopyOf(vq::Device& device, velquor::EnemyAI* hostEnemy) {
    return vqtest::NetTestbed::FindBehaviour<velquor::EnemyAI>(device, hostEnemy->netId());
  }

  vqtest::NetTestbed bed;
  bool started = false;
};

}  // namespace vqtest
