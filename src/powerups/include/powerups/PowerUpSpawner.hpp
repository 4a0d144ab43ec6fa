#pragma once
// Decides what, if anything, a dying enemy leaves behind. A weighted drop table names
// the non-weapon pickups, one outcome for a weapon and one for no drop; weapons are
// drawn from those the match has unlocked so far (the first from the start, one more
// every third wave). Drops happen on the host only, which spawns the chosen pickup
// for every device.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/PowerUpDrops.hpp"

namespace velquor {

class PowerUpSpawner : public PowerUpDrops {
 public:
  std::string_view networkClassName() const override { return "PowerUpSpawner"; }
  static vq::Ref<PowerUpSpawner>& instance();

  // Scene settings. With n weights, positions 0 .. n-3 drop powerUpsPrefab[position],
  // n-2 an unlocked weapon and n-1 nothing; each weight is a number of tickets.
  std::vector<std::string> powerUpsPrefab;
  std::vector<std::string> weaponsPrefab;  // in unlock order
  std::vector<int> probabilities;
  glm::vec3 offset{0.0f};

  std::vector<int> randomProbabilities;     // one ticket per unit of weight
  std::vector<std::string> unlockedWeapon;  // weapon templates that may drop now
  int drops = 0;                            // pickups spawned this round (host)

  void Awake() override;

  void Spawn(glm::vec3 pos) override;
  void UnlockWeapon(int index) override;
  int WeaponCount() const override { return static_cast<int>(weaponsPrefab.size()); }

  // Draws a ticket and returns the template it names, or nullptr for no drop. A drop
  // costs at most two draws and two lookups.
  const std::string* DrawTemplate();

 private:
  void BuildTickets();
};

}  // namespace velquor
