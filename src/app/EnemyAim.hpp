#pragma once
// What the program reads of the enemies on this device: how many are alive, and the
// aiming stick that points the local vehicle's gun at the nearest of them (--aim
// nearest).
#include <optional>

#include <glm/glm.hpp>

namespace vq {
class Device;
}

namespace velquor::app {

// Enemies on this device whose health is above 0.
int LivingEnemies(vq::Device& device);
// The unit stick from the local vehicle towards the nearest living enemy, on the
// ground plane (x right, y forward); none without a local vehicle or a living enemy.
std::optional<glm::vec2> AimAtNearestEnemy(vq::Device& device);

}  // namespace velquor::app
