#pragma once
// A vehicle's gun. The owning device reads the aiming stick and the fire flag, keeps
// the ammunition and its heads-up display, and reports aim and trigger to the host.
// Every device turns every vehicle's turret towards that vehicle's aim and, while its
// trigger is on, fires volleys of local bullets from each muzzle at the fire rate.
//
// The host applies the hits the owning device reports only when its gun could have
// made them: the damage and effect of a weapon it held within a bullet's lifetime, no
// more hits than its volleys carry, and no farther than a bullet flies since the
// trigger went on (with margins for lag, core/HostChecks.hpp). It never compares with
// its own copies of the vehicle's bullets: volleys are fired on each device apart.
#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/HostChecks.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/ParticleSystem.hpp"

namespace velquor {

class Health;
class Joystick;
class PlayerStats;

class Shoot : public vq::NetworkBehaviour {
  void OnCmdSyncShoot(bool value) { SetTrigger(value); }
  void OnCmdSyncInput(glm::vec2 value);
  void OnCmdMakeDamage(vq::GameObject* enemy, float damage, vq::NetString effect);

 public:
  // What a weapon's bullet does to the enemy it hits, and how long it can fly.
  struct WeaponHit {
    float damage = 0.0f;
    const char* effect = "Default";  // the effect's name, as hits carry it
    float lifetime = 0.0f;           // seconds
  };

  std::string_view networkClassName() const override { return "Shoot"; }
  // The local vehicle's gun on this device.
  static vq::Ref<Shoot>& Instance();

  // Template settings.
  std::vector<std::string> bullets;                 // bullet template per weapon, by weaponIndex
  std::vector<WeaponHit> weaponHits;                // what each of those bullets does, by weaponIndex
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
  // Sets the weapon (the owning device's pickup, the host's command); the host notes
  // when the one before was put down, for the hits of its bullets still flying.
  void SetWeapon(int index);

 private:
  void FireVolley();
  // Sets the trigger; the host notes when it last went on and off.
  void SetTrigger(bool on);
  // Host: why this vehicle's gun could not have made the hit, or nothing.
  std::string ImpossibleHit(const vq::GameObject& enemy, float damage, std::string_view effect);
  // Host: notes a weapon change since the last look.
  void NoteWeapon(double now);

  static constexpr double kNever = -std::numeric_limits<double>::infinity();
  // Host, in unscaled seconds: when the trigger last went on and off, when each weapon
  // was last put down (by weaponIndex), and the hits its volleys allow.
  double triggerOnAt_ = kNever;
  double triggerOffAt_ = kNever;
  int weaponHeld_ = -1;
  std::vector<double> weaponDropped_;
  host_checks::Allowance hits_;
};

}  // namespace velquor
