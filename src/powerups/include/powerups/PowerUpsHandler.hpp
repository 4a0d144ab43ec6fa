#pragma once
// Carries out what a picked-up power-up does; one on every player vehicle, and the one
// on this device's own vehicle is Instance(). Weapon, ammunition and health change the
// picker's own vehicle on its device (the weapon also on the host). Bombs and instant
// kill are commands run on the host's copy of the picker's handler; every device shows
// the bomb's explosion and hears the sounds the host asks for.
//
// The host takes a claim only from a vehicle within reach of the pickup (with the lag
// margin), and a weapon switch other than back to the default weapon, a bomb or an
// instant kill only after this vehicle claimed a pickup of that kind: one each.
#include <array>
#include <vector>

#include "core/HostChecks.hpp"
#include "platform/net/NetworkBehaviour.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/Routine.hpp"
#include "powerups/PowerUps.hpp"

namespace velquor {

class EnemyAI;

class PowerUpsHandler : public vq::NetworkBehaviour {
  void OnCmdSyncWeaponIndex(vq::GameObject* shoot, int index);
  void OnCmdBomb(vq::GameObject* powerUp);
  void OnCmdIceBomb(vq::GameObject* powerUp);
  void OnCmdPoisonBomb(vq::GameObject* powerUp);
  void OnCmdInstantKill();
  void OnCmdSyncBehavior(vq::NetObject powerUp);
  void OnCmdPlaySound(vq::GameObject* powerUp);
  void OnRpcBombParticle(vq::GameObject* powerUp);
  void OnRpcPlaySound(vq::GameObject* powerUp);

 public:
  static constexpr int kAmmoPerPickup = 250;
  static constexpr int kHealthPerPickup = 50;
  // A bomb waits, then reaches one enemy after another, nearest first.
  static constexpr float kBombDelay = 0.5f;
  static constexpr float kBombStep = 0.075f;
  static constexpr float kKillBombShare = 0.75f;  // of the living enemies, rounded up
  // The camera's shake when a bomb goes off.
  static constexpr float kShakeMagnitude = 5.0f;
  static constexpr float kShakeRoughness = 2.0f;
  static constexpr float kShakeFadeIn = 0.25f;
  static constexpr float kShakeFadeOut = 4.0f;
  // How far from a pickup's centre a vehicle that drove over it may be in the host's
  // view: the trigger's half width and the body's half length, and the lag.
  static constexpr float kPickupReach = host_checks::kVehicleLag + 3.0f;

  std::string_view networkClassName() const override { return "PowerUpsHandler"; }
  // The local vehicle's handler on this device.
  static vq::Ref<PowerUpsHandler>& Instance();

  VQ_COMMAND(PowerUpsHandler, CmdSyncWeaponIndex);
  VQ_COMMAND(PowerUpsHandler, CmdBomb);
  VQ_COMMAND(PowerUpsHandler, CmdIceBomb);
  VQ_COMMAND(PowerUpsHandler, CmdPoisonBomb);
  VQ_COMMAND(PowerUpsHandler, CmdInstantKill);
  VQ_COMMAND(PowerUpsHandler, CmdSyncBehavior);
  VQ_COMMAND(PowerUpsHandler, CmdPlaySound);
  VQ_CLIENT_RPC(PowerUpsHandler, RpcBombParticle);
  VQ_CLIENT_RPC(PowerUpsHandler, RpcPlaySound);

  void Start() override;

  // The local vehicle's effects, run on its own device.
  void PoisonBullet() { SwitchWeapon(1); }
  void LightningBullet() { SwitchWeapon(2); }
  void IceBullet() { SwitchWeapon(3); }
  void PoisonIce() { SwitchWeapon(4); }
  void FireBullet() { SwitchWeapon(5); }
  void VioletFireBullet() { SwitchWeapon(6); }
  void Ammo();
  void Heal();

 private:
  void SwitchWeapon(int index);
  // Host: takes one claimed pickup of `kind` for its effect; false (refused, with a
  // line) when this vehicle has none.
  bool TakeClaim(PowerUps::PowerUpType kind, std::string_view effect);
  // The living enemies now, nearest to this vehicle first.
  std::vector<vq::Ref<EnemyAI>> NearestEnemies() const;
  vq::Routine KillAll();
  vq::Routine FrozenAll();
  vq::Routine PoisonAll();

  vq::RoutineHandle killAll_, frozenAll_, poisonAll_;
  // Host: pickups this vehicle claimed whose effect has not come yet, by kind, and the
  // network ids of the last ones it claimed (more than ever lie in the arena at once).
  std::array<int, static_cast<std::size_t>(PowerUps::PowerUpType::PoisonBomb) + 1> claims_{};
  static constexpr std::size_t kClaimsKept = 64;
  std::vector<std::uint32_t> claimedIds_;
};

}  // namespace velquor
