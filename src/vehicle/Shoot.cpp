#include "vehicle/Shoot.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "StickClamp.hpp"
#include "core/EnemyTarget.hpp"
#include "core/LostConnection.hpp"
#include "core/PlayerInputHold.hpp"
#include "core/PlayerList.hpp"
#include "core/UIReferences.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/Bullet.hpp"
#include "vehicle/DeskControls.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Joystick.hpp"
#include "vehicle/LocalVehicleMemory.hpp"
#include "vehicle/JoystickInstance.hpp"

namespace velquor {

vq::Ref<Shoot>& Shoot::Instance() { return vq::ClassInstance<Shoot>(); }

void Shoot::Start() {
  if (isLocalPlayer()) {
    Instance() = this;
    // Back after a drop in the same vehicle: the ammunition it had.
    if (LocalVehicleMemory::Rejoined(device()))
      currentBullets = std::clamp(LocalVehicleMemory::Of(device()).bullets, 0, maxBullets);
  }
  if (JoystickInstance* sticks = JoystickInstance::Instance().get()) rightJoystick = sticks->rightJoystick;
}

void Shoot::Update() {
  if (isLocalPlayer()) LocalVehicleMemory::Of(device()).bullets = currentBullets;
  PlayerInput();
  Aim();
  UpdateUI();
  SpawnBullet();
}

void Shoot::PlayerInput() {
  if (!isLocalPlayer()) return;
  const Joystick* stick = rightJoystick.get();
  input = stick ? stick->Direction() : glm::vec2(0.0f);
  // At a desk the aim keys or the mouse, when they aimed last, take the stick's place.
  if (const DeskControls* desk = DeskControls::Instance().get())
    if (const std::optional<glm::vec2> aim = desk->Aim()) input = *aim;
  if (PlayerInputHeldBack()) input = glm::vec2(0.0f);
  CmdSyncInput(input);
}

void Shoot::Aim() {
  if (isLocalPlayer()) {
    // The trigger reads the fire flag (or a desk's fire key and button), not the aim:
    // touching the stick fires at once along the turret's current heading.
    const JoystickInstance* sticks = JoystickInstance::Instance().get();
    const DeskControls* desk = DeskControls::Instance().get();
    const bool pressed = (sticks && sticks->isShootingPress) || (desk && desk->FireHeld());
    const Health* h = health.get();
    const bool trigger = pressed && !PlayerInputHeldBack() && currentBullets > 0 && !(h && h->isDead.value());
    SetTrigger(trigger);
    CmdSyncShoot(trigger);
  } else {
    input = syncInput.value();
  }
  // A released aiming stick leaves the turret where it is.
  vq::GameObject* turret = gun.get();
  if (!turret || vq::SqrLength(input) <= 0.0f) return;
  const float yaw = std::atan2(input.x, input.y) * vq::kRadToDeg;
  vq::Transform& t = turret->transform();
  t.SetRotation(vq::Nlerp(t.rotation(), vq::YawRotation(yaw), 2.0f * rotationSpeed * device().clock().deltaTime()));
}

void Shoot::UpdateUI() {
  if (!isLocalPlayer()) return;
  UIReferences* ui = UIReferences::Instance().get();
  if (!ui) return;
  if (vq::Text* text = ui->BulletText.get()) text->text = fmt::format("{}/{}", currentBullets, maxBullets);
  if (vq::UiImage* bar = ui->BulletBar.get(); bar && maxBullets > 0) {
    const float target = static_cast<float>(currentBullets) / static_cast<float>(maxBullets);
    bar->SetFillAmount(vq::MoveTowards(bar->fillAmount, target, device().clock().deltaTime()));
  }
}

void Shoot::SpawnBullet() {
  // Without the heartbeat (absent, or the host gone quiet) this device fires nothing.
  const LostConnection* heartbeat = LostConnection::instance().get();
  if (shoot.value() && heartbeat && !heartbeat->lostConnection && currentRate >= fireRate) {
    currentRate = 0.0f;
    // One unit per volley, whatever the muzzles; nothing while the game waits for players.
    const PlayerList* roster = PlayerList::Instance().get();
    if (isLocalPlayer() && roster && roster->allPlayersJoined.value())
      currentBullets = std::clamp(currentBullets - 1, 0, maxBullets);
    FireVolley();
    if (vq::ParticleSystem* flash = spark.get()) flash->Play();
  }
  currentRate += device().clock().deltaTime();
}

void Shoot::FireVolley() {
  const int index = weaponIndex.value();
  // The weapon comes from the host: a number beyond the templates fires nothing.
  if (index < 0 || index >= static_cast<int>(bullets.size())) {
    device().log().Warning("Shoot: no bullet template for weapon {} ({} weapons)", index, bullets.size());
    return;
  }
  const vq::GameObject* turret = gun.get();
  const glm::vec3 heading = turret ? turret->transform().forward() : transform().forward();
  const glm::quat yawOnly = vq::YawRotation(std::atan2(heading.x, heading.z) * vq::kRadToDeg);
  for (const vq::Ref<vq::GameObject>& muzzleRef : defaultGun) {
    const vq::GameObject* muzzle = muzzleRef.get();
    if (!muzzle) continue;
    vq::GameObject* made =
        device().Instantiate(bullets[static_cast<std::size_t>(index)], muzzle->transform().position(), yawOnly);
    Bullet* bullet = made ? made->GetComponent<Bullet>() : nullptr;
    if (!bullet) continue;
    bullet->direction = muzzle->transform().forward();
    if (isLocalPlayer()) bullet->isLocalPlayer = true;
  }
}

// An aim is at most length 1, whatever a device sends.
void Shoot::OnCmdSyncInput(glm::vec2 value) { syncInput.Set(ClampStick(value)); }

void Shoot::SetTrigger(bool on) {
  if (isServer() && on != shoot.value()) (on ? triggerOnAt_ : triggerOffAt_) = device().clock().unscaledTime();
  shoot.Set(on);
}

void Shoot::SetWeapon(int index) {
  if (isServer()) NoteWeapon(device().clock().unscaledTime());
  weaponIndex.Set(index);
  if (isServer()) NoteWeapon(device().clock().unscaledTime());
}

void Shoot::NoteWeapon(double now) {
  const int current = weaponIndex.value();
  if (current == weaponHeld_) return;
  weaponDropped_.resize(weaponHits.size(), kNever);
  if (weaponHeld_ >= 0 && weaponHeld_ < static_cast<int>(weaponDropped_.size()))
    weaponDropped_[static_cast<std::size_t>(weaponHeld_)] = now;
  weaponHeld_ = current;
}

std::string Shoot::ImpossibleHit(const vq::GameObject& enemy, float damage, std::string_view effect) {
  const double now = device().clock().unscaledTime();
  const double lag = host_checks::kLagSeconds;
  NoteWeapon(now);
  // The damage and effect of a weapon this vehicle held while a bullet of it could
  // still be flying.
  const WeaponHit* weapon = nullptr;
  bool anyWeapon = false;
  for (std::size_t i = 0; i < weaponHits.size() && !weapon; ++i) {
    const WeaponHit& w = weaponHits[i];
    if (w.damage != damage || effect != w.effect) continue;
    anyWeapon = true;
    const bool held = static_cast<int>(i) == weaponHeld_ ||
                      (i < weaponDropped_.size() && now - weaponDropped_[i] <= static_cast<double>(w.lifetime) + lag);
    if (held) weapon = &w;
  }
  if (!weapon)
    return anyWeapon ? fmt::format("damage {} ({}) is a weapon's this vehicle has not held", damage, effect)
                     : fmt::format("damage {} ({}) is no weapon's", damage, effect);
  const double lifetime = weapon->lifetime;
  // Fired: the trigger is on, or went off no longer ago than a bullet flies.
  if (triggerOnAt_ == kNever) return "its trigger was never on";
  if (!shoot.value() && now - triggerOffAt_ > lifetime + lag)
    return fmt::format("its trigger has been off for {:.1f} s", now - triggerOffAt_);
  // Reached: no bullet flies faster than Bullet::kMaxSpeed, from a vehicle and at an
  // enemy that both moved meanwhile; the muzzle and the enemy's body add a little.
  constexpr float kBodies = 3.0f;
  const double flight = std::min(now - triggerOnAt_, lifetime) + lag;
  const float reach = Bullet::kMaxSpeed * static_cast<float>(flight) + host_checks::kVehicleLag +
                      host_checks::kEnemySpeed * static_cast<float>(lag) + kBodies;
  const glm::vec3 from = transform().position(), to = enemy.transform().position();
  const float distance = glm::length(glm::vec2(to.x - from.x, to.z - from.z));
  if (distance > reach) return fmt::format("the enemy is {:.0f} units away, its bullets reach {:.0f}", distance, reach);
  // Counted: each bullet hits once, and the volleys of one lifetime are all that can
  // be in the air, muzzles x (lifetime / fireRate + 1), with the lag's volleys more.
  const double muzzles = static_cast<double>(defaultGun.size());
  const double volleysPerSecond = fireRate > 0.0f ? 1.0 / static_cast<double>(fireRate) : 60.0;
  if (!hits_.Take(now, muzzles * volleysPerSecond, muzzles * ((lifetime + lag) * volleysPerSecond + 1.0)))
    return "more hits than its volleys carry";
  return {};
}

void Shoot::OnCmdMakeDamage(vq::GameObject* enemy, float damage, vq::NetString effect) {
  // The host no longer has that enemy: the hit came too late, as hits may.
  if (!enemy) return;
  EnemyTarget* target = enemy->GetComponent<EnemyTarget>();
  if (!target) {
    RefuseCommand(fmt::format("\"{}\" is not an enemy", enemy->name()));
    return;
  }
  const std::string_view name = effect ? std::string_view(*effect) : std::string_view();
  if (const std::string why = ImpossibleHit(*enemy, damage, name); !why.empty()) {
    RefuseCommand(why);
    return;
  }
  target->TakeHealth(damage, playerStats.get());
  if (name == "Poison") {
    target->SendEnemyState(EnemyTarget::EnemyState::Poison);
  } else if (name == "Ice") {
    target->SendEnemyState(EnemyTarget::EnemyState::Frozen);
  } else if (name == "PoisonIce") {
    target->SendEnemyState(EnemyTarget::EnemyState::Poison);
    target->SendEnemyState(EnemyTarget::EnemyState::Frozen);
  }
}

}  // namespace velquor
