#include "powerups/PowerUpsHandler.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/GameState.hpp"
#include "enemies/EnemyAI.hpp"
#include "enemies/EnemySpawner.hpp"
#include "platform/device/Vibration.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"
#include "powerups/PowerUps.hpp"
#include "progression/SettingsFlags.hpp"
#include "vehicle/CameraShake.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor {

namespace {
// The pickup a call names; none when it is already gone here (nothing to say) or when
// the object named is no pickup (a forged or mistaken call, reported).
PowerUps* PickupOf(vq::GameObject* powerUp, std::string_view call) {
  if (!powerUp) return nullptr;
  PowerUps* pickup = powerUp->GetComponent<PowerUps>();
  if (!pickup)
    powerUp->device().log().Warning("PowerUpsHandler: {} named \"{}\", which is not a pickup", call, powerUp->name());
  return pickup;
}

// Waits until `seconds` after `start` (game time), so a bomb keeps its schedule
// whatever the frame rate.
vq::WaitSeconds Until(vq::Device& device, double start, double seconds) {
  const double left = start + seconds - device.clock().time();
  return vq::WaitSeconds{static_cast<float>(std::max(0.0, left))};
}
}  // namespace

vq::Ref<PowerUpsHandler>& PowerUpsHandler::Instance() { return vq::ClassInstance<PowerUpsHandler>(); }

void PowerUpsHandler::Start() {
  if (isLocalPlayer()) Instance() = this;
}

// ---------------------------------------------------------------- the picker's device

void PowerUpsHandler::SwitchWeapon(int index) {
  Shoot* gun = Shoot::Instance().get();
  if (!gun) return;
  // Here first, so this device's next volleys already use it; the host's copy follows.
  gun->weaponIndex.Set(index);
  CmdSyncWeaponIndex(&gun->gameObject(), index);
  Ammo();
}

void PowerUpsHandler::Ammo() {
  if (Shoot* gun = Shoot::Instance().get())
    gun->currentBullets = std::clamp(gun->currentBullets + kAmmoPerPickup, 0, gun->maxBullets);
}

void PowerUpsHandler::Heal() {
  Health* health = Health::Instance().get();
  if (!health || health->isDead.value()) return;  // a downed vehicle waits for its revive
  health->currentHealth = std::clamp(health->currentHealth + kHealthPerPickup, 0, health->maxHealth);
}

// ---------------------------------------------------------------- commands (host)

void PowerUpsHandler::OnCmdSyncWeaponIndex(vq::GameObject* shoot, int index) {
  if (!shoot) return;
  // A device chooses the weapon of its own vehicle only.
  if (shoot != &gameObject()) {
    device().log().Warning("PowerUpsHandler: CmdSyncWeaponIndex from \"{}\" named \"{}\"; refused", gameObject().name(),
                           shoot->name());
    return;
  }
  Shoot* gun = shoot->GetComponent<Shoot>();
  if (!gun) return;
  if (index < 0 || index >= static_cast<int>(gun->bullets.size())) {
    device().log().Warning("PowerUpsHandler: CmdSyncWeaponIndex with weapon {} refused ({} weapons)", index,
                           gun->bullets.size());
    return;
  }
  gun->weaponIndex.Set(index);
}

void PowerUpsHandler::OnCmdBomb(vq::GameObject* powerUp) {
  StopRoutine(killAll_);
  killAll_ = StartRoutine(KillAll());
  RpcBombParticle(powerUp);
}

void PowerUpsHandler::OnCmdIceBomb(vq::GameObject* powerUp) {
  StopRoutine(frozenAll_);
  frozenAll_ = StartRoutine(FrozenAll());
  RpcBombParticle(powerUp);
}

void PowerUpsHandler::OnCmdPoisonBomb(vq::GameObject* powerUp) {
  StopRoutine(poisonAll_);
  poisonAll_ = StartRoutine(PoisonAll());
  RpcBombParticle(powerUp);
}

void PowerUpsHandler::OnCmdInstantKill() {
  GameState* state = GameState::Instance().get();
  if (!state) return;
  // A second pickup during the period starts its ten seconds again.
  state->killTime.Set(0.0f);
  state->instantKill.Set(true);
}

void PowerUpsHandler::OnCmdSyncBehavior(vq::GameObject* powerUp) {
  if (PowerUps* pickup = PickupOf(powerUp, "CmdSyncBehavior")) pickup->isAvailable.Set(false);
}

void PowerUpsHandler::OnCmdPlaySound(vq::GameObject* powerUp) {
  if (PickupOf(powerUp, "CmdPlaySound")) RpcPlaySound(powerUp);
}

// ---------------------------------------------------------------- bombs (host)

std::vector<vq::Ref<EnemyAI>> PowerUpsHandler::NearestEnemies() const {
  std::vector<vq::Ref<EnemyAI>> enemies;
  const EnemySpawner* spawner = EnemySpawner::Instance().get();
  if (!spawner) return enemies;
  for (const vq::Ref<EnemyAI>& enemy : spawner->enemiesAlives)
    if (enemy) enemies.push_back(enemy);
  const glm::vec3 picker = transform().position();
  std::sort(enemies.begin(), enemies.end(), [&](const vq::Ref<EnemyAI>& a, const vq::Ref<EnemyAI>& b) {
    return vq::SqrDistance(a->transform().position(), picker) < vq::SqrDistance(b->transform().position(), picker);
  });
  return enemies;
}

vq::Routine PowerUpsHandler::KillAll() {
  const double start = device().clock().time();
  const std::vector<vq::Ref<EnemyAI>> enemies = NearestEnemies();
  if (enemies.empty()) co_return;
  const auto toKill = static_cast<std::size_t>(std::ceil(kKillBombShare * static_cast<float>(enemies.size())));
  for (std::size_t i = 0; i < toKill; ++i) {
    co_await Until(device(), start, kBombDelay + static_cast<double>(i + 1) * kBombStep);
    // Set directly: the kill goes to whoever damaged the enemy last.
    if (EnemyAI* enemy = enemies[i].get()) enemy->health.Set(0.0f);
  }
}

vq::Routine PowerUpsHandler::FrozenAll() {
  const double start = device().clock().time();
  const std::vector<vq::Ref<EnemyAI>> enemies = NearestEnemies();
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    co_await Until(device(), start, kBombDelay + static_cast<double>(i + 1) * kBombStep);
    if (EnemyAI* enemy = enemies[i].get()) enemy->RpcEnemyState(EnemyAI::EnemyState::Frozen);
  }
}

vq::Routine PowerUpsHandler::PoisonAll() {
  const double start = device().clock().time();
  const std::vector<vq::Ref<EnemyAI>> enemies = NearestEnemies();
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    co_await Until(device(), start, kBombDelay + static_cast<double>(i + 1) * kBombStep);
    if (EnemyAI* enemy = enemies[i].get()) enemy->RpcEnemyState(EnemyAI::EnemyState::Poison);
  }
}

// ---------------------------------------------------------------- client RPCs (every device)

void PowerUpsHandler::OnRpcBombParticle(vq::GameObject* powerUp) {
  const PowerUps* pickup = PickupOf(powerUp, "RpcBombParticle");
  if (!pickup) return;
  if (!pickup->bombParticle.empty())
    device().Instantiate(pickup->bombParticle, powerUp->transform().position(), glm::quat(1, 0, 0, 0));
  const SettingsFlags& flags = device().Get<SettingsFlags>();
  if (flags.ScreenShakeEnabled)
    if (CameraShake* shake = CameraShake::Instance().get())
      shake->ShakeOnce(kShakeMagnitude, kShakeRoughness, kShakeFadeIn, kShakeFadeOut);
  if (flags.VibrationEnabled) vq::Vibration::Of(device()).Vibrate();
}

void PowerUpsHandler::OnRpcPlaySound(vq::GameObject* powerUp) {
  if (const PowerUps* pickup = PickupOf(powerUp, "RpcPlaySound"))
    if (vq::SoundSource* sound = pickup->audioSource.get()) sound->Play();
}

}  // namespace velquor
