#pragma once
// A vehicle's gun. The owning device reads the aiming stick and the fire flag, keeps
// the ammunition and its heads-up display, and reports aim and trigger to the host.
// Every device turns every vehicle's turret towards that vehicle's aim and, while its
// trigger is on, fires volleys of local bullets from each muzzle at the fire rate.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/net/NetworkBehaviour.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/ParticleSystem.hpp"

namespace velquor {

class Health;
class Joystick;
class PlayerStats;

class Shoot : public vq::NetworkBehaviour {
  void OnCmdSyncShoot(bool value) { shoot.Set(value); }
  void OnCmdSyncInput(glm::vec2 value);
  void OnCmdMakeDamage(vq::GameObject* enemy, float damage, vq::NetString effect);

 public:
  // No bullet deals more than this in one hit (the host refuses more).
  static constexpr float kMaxHitDamage = 1000.0f;

  std::string_view networkClassName() const override { return "Shoot"; }
  // The local vehicle's gun on this device.
  static vq::Ref<Shoot>& Instance();

  // Template settings.
  std::vector<std::string> bullets;                 // bullet template per weapon, by weaponIndex
  std::vector<vq::Ref<vq::GameObject>> defaultGun;  // the muzzles, one bullet each per volley
  vq::Ref<vq::GameObject> gun;                      // the turret
  vq::Ref<vq::ParticleSystem> spark;                // muzzle flash
  vq::Ref<Health> health;
  vq::Ref<PlayerStats> playerStats;
  float rotationSpeed = 0.0f;
  int maxBullets = 0;
  int currentBullets = 0;  // meaningful on the owning device only
  float fireRate = 0.0f;   // seconds between two volleys

  vq::Ref<Joystick> rightJoystick;
  glm::vec2 input{0.0f};
  float currentRate = 0.0f;

  vq::SyncVar<bool> shoot{*this, 0, "shoot"};
  vq::SyncVar<int> weaponIndex{*this, 1, "weaponIndex"};
  vq::SyncVar<glm::vec2> syncInput{*this, 2, "syncInput"};

  VQ_COMMAND(Shoot, CmdSyncShoot);
  VQ_COMMAND(Shoot, CmdSyncInput);
  VQ_COMMAND(Shoot, CmdMakeDamage);

  void Start() override;
  void Update() override;

  void PlayerInput();
  void Aim();
  void UpdateUI();
  void SpawnBullet();

 private:
  void FireVolley();
};

}  // namespace velquor
