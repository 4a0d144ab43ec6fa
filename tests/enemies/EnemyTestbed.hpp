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

namespace velquor::testing {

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

inline vq::testing::NetTestbedOptions EnemyTestbedOptions(const WaveSettings& w) {
  vq::testing::NetTestbedOptions o = GameTestbedOptions(w.clients);
  o.seed = w.seed;
  auto base = o.setUp;
  o.setUp = [base, w](vq::Device& d) {
    base(d);
    if (w.extraSetUp) w.extraSetUp(d);
    d.scenes().Register(GameSceneLayout::kSceneName, [w](vq::Device& dev) {
      BuildGameScene(dev);
      if (EnemySpawner* s = dev.FindComponent<EnemySpawner>()) {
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
  EnemySpawner& spawner() {
    vq::Device::Scope scope(host());
    return *EnemySpawner::Instance();
  }
  GameState& state(vq::Device& device) {
    vq::Device::Scope scope(device);
    return *GameState::Instance();
  }
  template <class T>
  T* On(vq::Device& device, vq::NetworkIdentity* identity) {
    return identity ? vq::testing::NetTestbed::FindBehaviour<T>(device, identity->netId()) : nullptr;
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
  EnemyAI* SpawnEnemy(const char* templateName, glm::vec3 position, float health, float speed) {
    vq::Device::Scope scope(host());
    vq::GameObject* o = host().Instantiate(templateName, position);
    if (!o) return nullptr;
    EnemyAI* ai = o->GetComponent<EnemyAI>();
    ai->health.Set(health);
    ai->defaultSpeed = speed;
    if (EnemySpawner* s = EnemySpawner::Instance().get()) s->enemiesAlives.emplace_back(ai);
    vq::NetworkManager::Of(host()).Spawn(*o);
    return ai;
  }
  // The copy of a host enemy on another device.
  EnemyAI* CopyOf(vq::Device& device, EnemyAI* hostEnemy) {
    return vq::testing::NetTestbed::FindBehaviour<EnemyAI>(device, hostEnemy->netId());
  }

  vq::testing::NetTestbed bed;
  bool started = false;
};

}  // namespace velquor::testing
