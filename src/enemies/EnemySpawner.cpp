/*
 * Runs the enemy waves on the server. A routine waits for the field to clear, raises the wave
 * number and makes spawn attempts at a steady pace. Each attempt takes a free point near the
 * player whose turn it is, builds a random template, sets it up from the difficulty table and
 * hands it to the network. The first enemy of a wave also sets the wave's size, so the routine and
 * the spawn step share enemiesToSpawn and enemiesSpawned. The living list holds back the next wave
 * and, when too long, further spawns.
 */
#include "enemies/EnemySpawner.hpp"

#include <algorithm>
#include <limits>

#include "core/GameState.hpp"
#include "core/PlayerList.hpp"
#include "enemies/EnemyAI.hpp"
#include "enemies/SpawnPoint.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/Player.hpp"

namespace velquor {

vq::Ref<EnemySpawner>& EnemySpawner::Instance() { return vq::ClassInstance<EnemySpawner>(); }

// Enemies still to come plus those living: with 20 to spawn, 5 spawned and 3 alive, 20 + 3 - 5 =
// 18.
int EnemySpawner::EnemiesLeft() const { return enemiesToSpawn + EnemiesAlive() - enemiesSpawned; }

void EnemySpawner::Awake() {
  Instance() = this;
  EnemyCounts::Current() = this;
}

void EnemySpawner::Start() {
  // The waves are the host's; clients see the enemies it spawns.
  if (!isServer()) return;
  LoadTable();
  StartRoutine(Lifetime());
}

void EnemySpawner::LoadTable() { table_ = DifficultyTable::Parse(difficultyCsv, device().log()); }

void EnemySpawner::Update() {
  if (isServer()) UpdateCap();
}

void EnemySpawner::UpdateCap() {
  // An enemy removed without dying (a scene tear-down) no longer counts as alive.
  std::erase_if(enemiesAlives, [](const vq::Ref<EnemyAI>& e) { return !e; });
  // Two limits keep the flag from flickering: it goes up at 100 living, stays up from 99 down to
  // 91 and drops at 90.
  if (enemiesAlives.size() >= kMaxOnScreen)
    maxEnemiesOnScreen = true;
  else if (enemiesAlives.size() <= kReleaseAt)
    maxEnemiesOnScreen = false;
}

bool EnemySpawner::AllPlayersJoined() const {
  const PlayerList* roster = PlayerList::Instance().get();
  return roster && roster->allPlayersJoined.value();
}

void EnemySpawner::RemoveAlive(const EnemyAI& enemy) {
  std::erase_if(enemiesAlives, [&](const vq::Ref<EnemyAI>& e) { return e.raw() == &enemy || !e; });
}

vq::Routine EnemySpawner::Lifetime() {
  // One pass of the loop is one wave.
  for (;;) {
    while (!enemiesAlives.empty() || !AllPlayersJoined()) co_await vq::NextFrame{};
    GameState* state = GameState::Instance().get();
    co_await vq::WaitSeconds{!state || state->waves.value() <= 0 ? kFirstWaveDelay : interval};
    if (GameState* s = GameState::Instance().get()) s->AddWaves();
    co_await vq::WaitSeconds{kSpawnDelay};
    enemiesSpawned = 0;
    // Zero means the target is not known yet; without the loop's test for it, 0 >= 0 would end the
    // wave before its first enemy.
    enemiesToSpawn = 0;
    // The wave ends once its first enemy has set the target and that many spawned.
    while (!(enemiesSpawned >= enemiesToSpawn && enemiesToSpawn != 0)) {
      currentRate += device().clock().deltaTime();
      if (currentRate > rate) {
        // The time restarts before the attempt, so one that places no enemy also waits out the
        // full rate.
        currentRate = 0.0f;
        Spawn();
      }
      co_await vq::NextFrame{};
    }
  }
}

void EnemySpawner::Spawn() {
  if (maxEnemiesOnScreen) return;
  // A table with no usable line was reported at load: the match has no enemies.
  if (table_.empty() || enemies.empty()) return;
  const glm::vec3 position = RandomSpawnPoint();
  if (vq::IsZero(position)) return;  // the origin stands for no free point
  const std::string& templateName =
      enemies[static_cast<std::size_t>(device().random().Range(0, static_cast<int>(enemies.size())))];
  vq::GameObject* enemy = device().Instantiate(templateName, position, vq::IdentityRotation());
  if (!enemy) return;
  glm::vec3 towards = NearestPlayer() - position;
  towards.y = 0.0f;  // enemies stand upright
  if (!vq::IsZero(towards)) enemy->transform().SetRotation(vq::LookRotation(glm::normalize(towards)));
  enemy->transform().SetLocalScale(RandomFlip(enemy->transform().localScale()));
  EnemyAI* ai = enemy->GetComponent<EnemyAI>();
  if (!ai) {
    device().log().Error("EnemySpawner: template \"{}\" has no EnemyAI", templateName);
    device().Destroy(*enemy);
    return;
  }
  // Sets enemiesToSpawn too, so it runs before the count below is compared with it.
  Difficulty(*ai);
  enemiesAlives.emplace_back(ai);
  vq::NetworkManager::Of(device()).Spawn(*enemy);
  ++enemiesSpawned;
}

glm::vec3 EnemySpawner::RandomSpawnPoint() {
  const PlayerList* roster = PlayerList::Instance().get();
  if (!roster || roster->players.empty()) return glm::vec3(0.0f);
  const Player* player = roster->players[static_cast<std::size_t>(PlayerIndex())].get();
  // The turn passes on even when this attempt finds no player or no free point.
  ++playerIndex;
  if (!player) return glm::vec3(0.0f);
  const glm::vec3 from = player->transform().position();
  auto distance = [&](const vq::Ref<SpawnPoint>& p) {
    const SpawnPoint* point = p.get();
    // A point that no longer exists sorts last and is skipped below.
    return point ? vq::SqrDistance(point->transform().position(), from) : std::numeric_limits<float>::infinity();
  };
  std::sort(spawnPoints.begin(), spawnPoints.end(),
            [&](const vq::Ref<SpawnPoint>& a, const vq::Ref<SpawnPoint>& b) { return distance(a) < distance(b); });
  for (const auto& p : spawnPoints)
    if (SpawnPoint* point = p.get(); point && point->Available()) return point->transform().position();
  return glm::vec3(0.0f);
}

int EnemySpawner::PlayerIndex() {
  const PlayerList* roster = PlayerList::Instance().get();
  const int count = roster ? static_cast<int>(roster->players.size()) : 0;
  // Wraps after the last player, and also when the roster has shrunk. An empty roster still gives
  // 0, so the caller checks for players first.
  if (playerIndex > count - 1) playerIndex = 0;
  return playerIndex;
}

glm::vec3 EnemySpawner::NearestPlayer() const {
  const glm::vec3 from = transform().position();
  // Stays the spawner's own position when the roster holds no player.
  glm::vec3 best = from;
  float bestDistance = std::numeric_limits<float>::infinity();
  if (const PlayerList* roster = PlayerList::Instance().get())
    for (const auto& p : roster->players)
      if (const Player* player = p.get()) {
        const float d = vq::SqrDistance(player->transform().position(), from);
        if (d < bestDistance) {
          bestDistance = d;
          best = player->transform().position();
        }
      }
  return best;
}

glm::vec3 EnemySpawner::RandomFlip(const glm::vec3& scale) {
  // The negative x scale mirrors the enemy; EnemyLook detects that and reflects the health bar
  // back.
  if (device().random().Range(0, 2) == 0) return {-scale.x, scale.y, scale.z};
  return scale;
}

void EnemySpawner::Difficulty(EnemyAI& enemy) {
  const GameState* state = GameState::Instance().get();
  const int last = table_.waveLines();
  const int wave = state ? state->waves.value() : 1;
  const int line = std::clamp(wave, 1, last);
  // Waves past the table's end keep growing: each one on the last line aims for
  // kExtraPerLastLineWave more than the one before it.
  if (line == last && extendedWave_ != wave) {
    // This runs for each enemy, but extendedWave_ lets only the wave's first one add. With 10
    // lines and 50 on the last, wave 10 aims for 70 and wave 11 for 90.
    extraEnemies += kExtraPerLastLineWave;
    extendedWave_ = wave;
  }
  const DifficultyLine& row = table_.Line(line);
  enemiesToSpawn = row.amount + extraEnemies;
  switch (enemy.enemyType) {
    case EnemyAI::EnemyType::Giant:
      enemy.health.Set(static_cast<float>(row.giantHealth));
      enemy.defaultSpeed = row.giantSpeed;
      break;
    case EnemyAI::EnemyType::Normal:
      enemy.health.Set(static_cast<float>(row.normalHealth));
      enemy.defaultSpeed = row.normalSpeed;
      break;
    case EnemyAI::EnemyType::Baby:
      enemy.health.Set(static_cast<float>(row.babyHealth));
      enemy.defaultSpeed = row.babySpeed;
      break;
    default:
      break;  // another size keeps its template's health and speed
  }
}

}  // namespace velquor
