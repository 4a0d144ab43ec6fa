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
    shoot.Set(trigger);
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

void Shoot::OnCmdMakeDamage(vq::GameObject* enemy, float damage, vq::NetString effect) {
  // The host no longer has that enemy, or the object named is not one.
  if (!enemy) return;
  EnemyTarget* target = enemy->GetComponent<EnemyTarget>();
  if (!target) {
    device().log().Warning("Shoot: CmdMakeDamage named \"{}\", which is not an enemy", enemy->name());
    return;
  }
  // A hit's damage comes from the shooter's device: one that no bullet deals (a heal,
  // or a blow beyond any weapon) is a forged message.
  if (damage < 0.0f || damage > kMaxHitDamage) {
    device().log().Warning("Shoot: CmdMakeDamage with damage {} refused (0 to {})", damage, kMaxHitDamage);
    return;
  }
  target->TakeHealth(damage, playerStats.get());
  const std::string_view name = effect ? std::string_view(*effect) : std::string_view();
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
