#pragma once
// The vehicle's gun: the turret with its barrels, the three muzzles, the muzzle flash
// and the Shoot behaviour that fires the bullet templates.
namespace vq {
class GameObject;
}

namespace velquor {

class Health;
class PlayerStats;
class Shoot;

Shoot& BuildGun(vq::GameObject& vehicle, Health& health, PlayerStats& stats);

}  // namespace velquor
