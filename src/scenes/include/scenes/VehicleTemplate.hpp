#pragma once
// The player vehicle's template: one per connected device, tag "Player". Every tuning
// value of the vehicle is here.
#include <glm/glm.hpp>

#include "platform/physics/BodyDef.hpp"
#include "platform/physics/ColliderDef.hpp"
#include "platform/runtime/ParticleSystemDef.hpp"
#include "scenes/ArenaLayout.hpp"

namespace vq {
class Device;
}

namespace velquor {

struct VehicleTuning {
  static constexpr const char* kTemplateName = "Vehicle";
  // Driving: reaches maxVelocity in about a third of a second from rest. Upright
  // always; swept, so a fast vehicle does not pass through a thin wall.
  static constexpr vq::BodyDef kBody{
      .mass = 1.5f,
      .drag = 1.5f,
      .detection = vq::CollisionDetectionMode::Continuous,
      .constraints = vq::kFreezeRotation,
  };
  static constexpr float kMaxVelocity = 9.0f;
  static constexpr float kForwardSpeed = 45.0f;  // force along the wheel assembly's forward axis
  static constexpr float kRotationSpeed = 8.0f;  // wheel assembly turn rate factor
  // Body collider (full size) with its centre above the ground; it slides along walls.
  static constexpr vq::BoxColliderDef kCollider = [] {
    vq::BoxColliderDef def;
    def.size = {1.4f, 0.8f, 1.8f};
    def.center = {0.0f, 0.45f, 0.0f};
    def.friction = 0.2f;
    return def;
  }();
  // A vehicle found outside the arena is put back where nothing of the mask (the ground
  // aside) stands within this of its middle: a little more than half its footprint's
  // diagonal.
  static constexpr float kPutBackClearance = 1.2f;
  static constexpr vq::LayerMask kPutBackBlockMask =
      vq::LayerBit(arena::kLayerWall) | vq::LayerBit(arena::kLayerBuilding) | vq::LayerBit(arena::kLayerStone) |
      vq::LayerBit(arena::kLayerEnemy);
  // Dust thrown up behind the vehicle while it drives.
  static constexpr vq::ParticleSystemDef kDust{
      .emissionRate = 24.0f,
      .lifetime = 0.6f,
      .startSpeed = 1.2f,
      .startSize = 0.35f,
      .spread = 0.6f,
      .color = {0.76f, 0.68f, 0.55f, 0.7f},
  };
  // Pose smoothing on the other devices.
  static constexpr float kSmoothTime = 0.15f;
  static constexpr float kRotationSmoothing = 10.0f;
  static constexpr float kSyncInterval = 0.05f;
  // The sticks as the other devices see them (Player's and Shoot's syncInput): they
  // only turn the wheels, the dust and the turret there, each eased, so ten a second
  // look the same as twenty and leave a client's download room for the enemies.
  static constexpr float kStickSyncInterval = 0.1f;
  // Start positions: vehicles spread on a ring around the arena's centre.
  static constexpr float kStartRingRadius = 4.0f;
  static constexpr float kStartHeight = 0.05f;
  // Colours of the default look.
  static constexpr glm::vec4 kBodyColour{0.93f, 0.42f, 0.12f, 1.0f};
  static constexpr glm::vec4 kAxleColour{0.25f, 0.25f, 0.28f, 1.0f};
  static constexpr glm::vec4 kGunsColour{0.2f, 0.2f, 0.22f, 1.0f};
  static constexpr glm::vec4 kWheelColour{0.1f, 0.1f, 0.1f, 1.0f};
};

// Start position of the `index`-th vehicle (0-based), distinct for up to 8 vehicles.
glm::vec3 VehicleStartPosition(int index);

void RegisterVehicleTemplate(vq::Device& device);

}  // namespace velquor
