/*
 * Builds a vehicle's gun out of objects and wires them to a Shoot component. The turret is a child
 * of the vehicle, and the muzzles and the flash are children of the turret, so turning the turret
 * carries them along. Shoot itself sits on the vehicle and receives these parts together with the
 * Health and PlayerStats passed in.
 */
#include "GunTemplate.hpp"

#include <string>

#include "BulletHitParts.hpp"
#include "BulletTemplates.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/ParticleSystem.hpp"
#include "platform/runtime/Renderable.hpp"
#include "scenes/GunLayout.hpp"
#include "scenes/VehicleTemplate.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/PlayerStats.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor {

// Meant for one call per vehicle, as each call creates another turret. The returned Shoot belongs
// to the vehicle.
Shoot& BuildGun(vq::GameObject& vehicle, Health& health, PlayerStats& stats) {
  vq::Device& device = vehicle.device();
  vq::GameObject& turret = device.CreateObject("Turret", &vehicle);
  turret.transform().SetLocalPosition({0.0f, gun::kTurretHeight, 0.0f});
  turret.AddComponent<vq::Renderable>(vq::Shape::Box, gun::kTurretSize, "guns", VehicleTuning::kGunsColour);

  auto& shoot = vehicle.AddComponent<Shoot>();
  for (std::size_t i = 0; i < gun::kMuzzles.size(); ++i) {
    vq::GameObject& muzzle = device.CreateObject("Muzzle" + std::to_string(i), &turret);
    muzzle.transform().SetLocalPosition(gun::kMuzzles[i]);
    // The barrel reaches back from the muzzle into the turret.
    auto& barrel =
        muzzle.AddComponent<vq::Renderable>(vq::Shape::Box, gun::kBarrelSize, "guns", VehicleTuning::kGunsColour);
    barrel.offset = {0.0f, 0.0f, -0.5f};
    shoot.defaultGun.emplace_back(&muzzle);
  }

  vq::GameObject& flashObject = device.CreateObject("MuzzleFlash", &turret);
  // One flash serves the whole gun and sits at the second muzzle, so kMuzzles needs at least two
  // entries.
  flashObject.transform().SetLocalPosition(gun::kMuzzles[1]);
  auto& flash = flashObject.AddComponent<vq::ParticleSystem>();
  flash.settings.loop = false;
  // With no steady emission and no loop, particles come only from the burst when the effect is
  // played.
  flash.settings.emissionRate = 0.0f;
  flash.settings.burstCount = gun::kFlashBurst;
  flash.settings.duration = gun::kFlashLifetime;
  flash.settings.lifetime = gun::kFlashLifetime;
  flash.settings.startSpeed = gun::kFlashSpeed;
  flash.settings.startSize = gun::kFlashSize;
  flash.settings.direction = {0.0f, 0.0f, 1.0f};
  flash.settings.spread = 0.8f;
  flash.settings.color = gun::kFlashColour;

  shoot.bullets = BulletTemplateNames();
  // Filled in step with bullets: entry i describes the hit of template i, so both lists must keep
  // the same length and order.
  for (const std::string& name : shoot.bullets) shoot.weaponHits.push_back(WeaponHitOf(name));
  shoot.gun = turret;
  shoot.spark = flash;
  shoot.health = health;
  shoot.playerStats = stats;
  shoot.rotationSpeed = gun::kRotationSpeed;
  shoot.fireRate = gun::kFireRate;
  shoot.maxBullets = gun::kMaxBullets;
  shoot.currentBullets = gun::kStartBullets;
  return shoot;
}

}  // namespace velquor
