#pragma once
// A vehicle's health settings and its revive pieces: the revive zone, the revive bar
// and text above the vehicle (a world-space canvas), the smoke and the down and
// revive sounds.
namespace vq {
class GameObject;
}

namespace velquor {

class Health;
class PlayerStats;
class Revive;

Revive& BuildRevive(vq::GameObject& vehicle, Health& health, PlayerStats& stats);

}  // namespace velquor
