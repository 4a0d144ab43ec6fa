#pragma once
// The pickup templates (one per power-up that drops, and the shotgun's, which never
// does), the bombs' explosion effects, and the drop spawner's scene settings. Every
// value is in PowerUpLayout.hpp.
namespace vq {
class Device;
}

namespace velquor {

class PowerUpSpawner;

void RegisterPowerUpTemplates(vq::Device& device);
// Fills the drop table and the template lists of the scene's spawner.
void ConfigurePowerUpSpawner(PowerUpSpawner& spawner);

}  // namespace velquor
