#include "powerups/PowerUpsHandler.hpp"

#include <algorithm>
#include <optional>

#include <fmt/format.h>
#include <cmath>
#include <string_view>

#include "core/GameState.hpp"
#include "enemies/EnemyAI.hpp"
#include "enemies/EnemySpawner.hpp"
#include "platform/device/Vibration.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"
#include "powerups/PickupsGone.hpp"
#include "powerups/PowerUps.hpp"
#include "progression/SettingsFlags.hpp"
#include "vehicle/CameraShake.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor {

namespace {
// The pickup an RPC names; none when it is already gone here (nothing to say) or when
// the object named is no pickup (a mistaken call, reported).
PowerUps* PickupOf(vq::GameObject* powerUp, std::string_view call) {
  if (!powerUp) return nullptr;
  PowerUps* pickup = powerUp->GetComponent<PowerUps>();
  if (!pickup)
    powerUp->device().log().Warning("PowerUpsHandler: {} named \"{}\", which is not a pickup", call, powerUp->name());
  return pickup;
}

float GroundDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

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
  gun->SetWeapon(index);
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

bool PowerUpsHandler::TakeClaim(PowerUps::PowerUpType kind, std::string_view effect) {
  int& left = claims_[static_cast<std::size_t>(kind)];
  if (left <= 0) {
    RefuseCommand(fmt::format("{} without a pickup of its kind", effect));
    return false;
  }
  --left;
  return true;
}

void PowerUpsHandler::OnCmdSyncWeaponIndex(vq::GameObject* shoot, int index) {
  if (!shoot) return;
  // A device chooses the weapon of its own vehicle only.
  if (shoot != &gameObject()) {
    RefuseCommand(fmt::format("it names \"{}\", not its own vehicle", shoot->name()));
    return;
  }
  Shoot* gun = shoot->GetComponent<Shoot>();
  if (!gun) return;
  if (index < 0 || index >= static_cast<int>(gun->bullets.size())) {
    RefuseCommand(fmt::format("weapon {} is not one of the {}", index, gun->bullets.size()));
    return;
  }
  // Back to the gun's own weapon, or to the weapon of a pickup this vehicle took (a
  // weapon pickup's kind is the weapon's index).
  if (index != 0 && !TakeClaim(static_cast<PowerUps::PowerUpType>(index), fmt::format("weapon {}", index))) return;
  gun->SetWeapon(index);
}

void PowerUpsHandler::OnCmdBomb(vq::GameObject* powerUp) {
  if (!TakeClaim(PowerUps::PowerUpType::Bomb, "a bomb")) return;
  StopRoutine(killAll_);
  killAll_ = StartRoutine(KillAll());
  RpcBombParticle(powerUp);
}

void PowerUpsHandler::OnCmdIceBomb(vq::GameObject* powerUp) {
  if (!TakeClaim(PowerUps::PowerUpType::IceBomb, "an ice bomb")) return;
  StopRoutine(frozenAll_);
  frozenAll_ = StartRoutine(FrozenAll());
  RpcBombParticle(powerUp);
}

void PowerUpsHandler::OnCmdPoisonBomb(vq::GameObject* powerUp) {
  if (!TakeClaim(PowerUps::PowerUpType::PoisonBomb, "a poison bomb")) return;
  StopRoutine(poisonAll_);
  poisonAll_ = StartRoutine(PoisonAll());
  RpcBombParticle(powerUp);
}

void PowerUpsHandler::OnCmdInstantKill() {
  if (!TakeClaim(PowerUps::PowerUpType::InstantKill, "an instant kill")) return;
  GameState* state = GameState::Instance().get();
  if (!state) return;
  // A second pickup during the period starts its ten seconds again.
  state->killTime.Set(0.0f);
  state->instantKill.Set(true);
}

void PowerUpsHandler::OnCmdSyncBehavior(vq::NetObject powerUp) {
  // The pickup as the host has it, or had it a moment ago: two devices may both take
  // one, or take one as it expires, and the later claim still counts.
  PowerUps* pickup = powerUp.object ? powerUp.object->GetComponent<PowerUps>() : nullptr;
  if (powerUp.object && !pickup) {
    RefuseCommand(fmt::format("\"{}\" is not a pickup", powerUp.object->name()));
    return;
  }
  std::optional<PickupsGone::Gone> gone;
  if (!pickup) {
    gone = device().Get<PickupsGone>().Find(powerUp.netId, device().clock().unscaledTime());
    if (!gone) return;  // gone long ago: nothing to take, nothing to say
  }
  const glm::vec3 where = pickup ? pickup->transform().position() : gone->position;
  if (const float distance = GroundDistance(transform().position(), where); distance > kPickupReach) {
    RefuseCommand(fmt::format("the pickup is {:.0f} units from the vehicle", distance));
    return;
  }
  // A vehicle takes a pickup once.
  if (std::find(claimedIds_.begin(), claimedIds_.end(), powerUp.netId) != claimedIds_.end()) {
    RefuseCommand("the vehicle took this pickup already");
    return;
  }
  if (claimedIds_.size() >= kClaimsKept) claimedIds_.erase(claimedIds_.begin());
  claimedIds_.push_back(powerUp.netId);
  ++claims_[static_cast<std::size_t>(pickup ? pickup->powerUpType : gone->kind)];
  if (pickup) pickup->isAvailable.Set(false);
}

void PowerUpsHandler::OnCmdPlaySound(vq::GameObject* powerUp) {
  if (!powerUp) return;
  if (!powerUp->GetComponent<PowerUps>()) {
    RefuseCommand(fmt::format("\"{}\" is not a pickup", powerUp->name()));
    return;
  }
  RpcPlaySound(powerUp);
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
