#pragma once
// What the match state and the enemies ask of the power-up spawner. The spawner sits
// above both, so it shows these calls through this base and registers itself here.
#include <glm/glm.hpp>

#include "platform/net/NetworkBehaviour.hpp"

namespace velquor {

class PowerUpDrops : public vq::NetworkBehaviour {
 public:
  // The scene's power-up spawner, as the match core and the enemies see it.
  static vq::Ref<PowerUpDrops>& Current();

  // Host: a dying enemy at `pos` may leave a pickup.
  virtual void Spawn(glm::vec3 pos) = 0;
  // Adds the `index`-th weapon template to the weapon drops.
  virtual void UnlockWeapon(int index) = 0;
  // The number of weapon templates, unlocked or not.
  virtual int WeaponCount() const = 0;
};

}  // namespace velquor
