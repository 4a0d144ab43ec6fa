/*
 * Turns a table of weights into a list of tickets and draws from it to choose what drops. Awake
 * registers the spawner, builds the tickets and unlocks the first weapon, so it has to run before
 * a draw can yield anything. Spawn then draws on the host and asks the network manager to create
 * the result.
 */
#include "powerups/PowerUpSpawner.hpp"

#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Assert.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<PowerUpSpawner>& PowerUpSpawner::instance() { return vq::ClassInstance<PowerUpSpawner>(); }

void PowerUpSpawner::Awake() {
  instance() = this;
  PowerUpDrops::Current() = this;
  BuildTickets();
  // UnlockWeapon asserts that its index is valid, so an empty weapon list must not reach it.
  if (!weaponsPrefab.empty()) UnlockWeapon(0);
}

// Each position is repeated as often as its weight. Weights {3, 0, 2, 5} give tickets
// 0,0,0,2,2,3,3,3,3,3: pickup 0 in 3 of 10 draws, a weapon in 2, nothing in 5.
void PowerUpSpawner::BuildTickets() {
  const std::size_t n = probabilities.size();
  // The test for n < 2 comes first because n is unsigned and n - 2 would wrap. A mismatch is only
  // logged; the tickets are still built.
  if (n < 2 || powerUpsPrefab.size() != n - 2)
    device().log().Error("PowerUpSpawner: {} weights for {} pickups (the weapon and the no-drop outcome make two more)",
                         n, powerUpsPrefab.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (probabilities[i] < 0) {
      device().log().Error("PowerUpSpawner: weight {} at position {} is negative; it counts as 0", probabilities[i], i);
      continue;
    }
    randomProbabilities.insert(randomProbabilities.end(), static_cast<std::size_t>(probabilities[i]),
                               static_cast<int>(i));
  }
  // Without a ticket no enemy can drop anything; say so once rather than at each death.
  if (randomProbabilities.empty()) device().log().Error("PowerUpSpawner: the drop weights sum to 0: nothing will drop");
  if (n >= 2 && probabilities[n - 2] > 0 && weaponsPrefab.empty())
    device().log().Error("PowerUpSpawner: weapons have a weight but there is no weapon template: they drop nothing");
}

void PowerUpSpawner::UnlockWeapon(int index) {
  VQ_ASSERT(index >= 0 && index < WeaponCount(), "weapon {} unlocked, {} weapon templates", index, WeaponCount());
  if (index < 0 || index >= WeaponCount()) return;
  // An index unlocked twice is stored twice and so is drawn more often.
  unlockedWeapon.push_back(weaponsPrefab[static_cast<std::size_t>(index)]);
}

// The pointer refers into powerUpsPrefab or unlockedWeapon; use it before that vector changes,
// since an unlock may reallocate.
const std::string* PowerUpSpawner::DrawTemplate() {
  if (randomProbabilities.empty()) return nullptr;
  const int n = static_cast<int>(probabilities.size());
  const int ticket = randomProbabilities[static_cast<std::size_t>(
      device().random().Range(0, static_cast<int>(randomProbabilities.size())))];
  // With n = 4, tickets 0 and 1 are pickups, 2 a weapon and 3 no drop.
  if (ticket <= n - 3) {
    // A table longer than its pickups drops nothing for the outcomes it lacks.
    if (ticket >= static_cast<int>(powerUpsPrefab.size())) return nullptr;
    return &powerUpsPrefab[static_cast<std::size_t>(ticket)];
  }
  if (ticket == n - 2) {
    if (unlockedWeapon.empty()) return nullptr;
    return &unlockedWeapon[static_cast<std::size_t>(
        device().random().Range(0, static_cast<int>(unlockedWeapon.size())))];
  }
  return nullptr;  // the no-drop outcome
}

void PowerUpSpawner::Spawn(glm::vec3 pos) {
  if (!isServer()) return;
  const std::string* chosen = DrawTemplate();
  if (!chosen) return;
  // Upright, whatever way the enemy faced.
  if (vq::NetworkManager::Of(device()).SpawnFromTemplate(*chosen, pos + offset, glm::quat(1, 0, 0, 0))) ++drops;
}

}  // namespace velquor
