#pragma once
// Runs the waves of a match on the host: waits until every expected player has joined
// and the last wave is cleared, raises the wave number, then spawns enemies one at a
// time near the players in turn, each with the health and speed that the difficulty
// table gives for the wave and the enemy's size. It keeps the list of living enemies.
// On the clients it does nothing: they see the enemies it spawns.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/EnemyCounts.hpp"
#include "enemies/DifficultyTable.hpp"
#include "platform/runtime/Routine.hpp"

namespace velquor {

class EnemyAI;
class SpawnPoint;

class EnemySpawner : public EnemyCounts {
 public:
  // More living enemies than this stop the spawning until no more than kReleaseAt live.
  static constexpr std::size_t kMaxOnScreen = 100;
  static constexpr std::size_t kReleaseAt = 90;
  static constexpr float kFirstWaveDelay = 2.0f;
  static constexpr float kSpawnDelay = 1.0f;
  // Each wave on the table's last line aims for this many more enemies than the one
  // before it.
  static constexpr int kExtraPerLastLineWave = 20;

  std::string_view networkClassName() const override { return "EnemySpawner"; }
  static vq::Ref<EnemySpawner>& Instance();

  // Scene settings.
  std::vector<std::string> enemies;  // enemy template names; the mix sets the sizes
  std::vector<vq::Ref<SpawnPoint>> spawnPoints;
  std::string difficultyCsv;  // the table's text
  float interval = 0.0f;
  float rate = 0.0f;

  int enemiesToSpawn = 0;
  int enemiesSpawned = 0;
  std::vector<vq::Ref<EnemyAI>> enemiesAlives;
  // The spawner's own state; only its code writes it.
  int extraEnemies = 0;             // grows on the table's last line, never reset
  bool maxEnemiesOnScreen = false;  // too many alive: no spawning
  int playerIndex = 0;              // whose turn it is to have an enemy near
  float currentRate = 0.0f;         // game time towards the next spawn attempt

  int EnemiesLeft() const override;
  int EnemiesAlive() const { return static_cast<int>(enemiesAlives.size()); }
  const DifficultyTable& table() const { return table_; }

  void Awake() override;
  void Start() override;
  void Update() override;

  // An enemy leaves the living list when it dies.
  void RemoveAlive(const EnemyAI& enemy);
  // The spawner's steps, public for the tests that drive them one by one.
  void Spawn();
  glm::vec3 RandomSpawnPoint();
  int PlayerIndex();
  glm::vec3 NearestPlayer() const;
  glm::vec3 RandomFlip(const glm::vec3& scale);
  void Difficulty(EnemyAI& enemy);
  // Reads difficultyCsv into the table (at the start of the match).
  void LoadTable();
  // The cap on living enemies, tested once per frame.
  void UpdateCap();

 private:
  vq::Routine Lifetime();
  bool AllPlayersJoined() const;

  DifficultyTable table_;
  int extendedWave_ = 0;  // the last wave that added kExtraPerLastLineWave
};

}  // namespace velquor
