#include "powerups/PowerUps.hpp"

#include <cmath>

#include "core/LostConnection.hpp"
#include "platform/runtime/Device.hpp"
#include "powerups/PickupsGone.hpp"
#include "powerups/PowerUpsHandler.hpp"

namespace velquor {

void PowerUps::Start() {
  // The host times the pickup's life; the flags reach the other devices.
  if (isServer()) StartRoutine(Lifetime());
}

vq::Routine PowerUps::Lifetime() {
  co_await vq::WaitSeconds{lifetime - kFlashingSeconds};
  startFlashing.Set(true);
  co_await vq::WaitSeconds{kFlashingSeconds};
  isAvailable.Set(false);  // expired; nothing changes if it was taken meanwhile
}

void PowerUps::Update() {
  const float dt = device().clock().deltaTime();
  time += dt;
  vq::Transform& t = transform();
  t.SetLocalRotation(t.localRotation() * glm::angleAxis(glm::radians(rotateSpeed * dt), glm::vec3(0, 1, 0)));
  // Rises and falls between the spawn height and 2/3 above it.
  t.SetPosition(t.position() + glm::vec3(0.0f, std::sin(kBobRate * time) * dt, 0.0f));

  if (startFlashing.value() && !isFlashing) {
    isFlashing = true;
    InvokeRepeating([this] { Flashing(); }, kFlashInterval, kFlashInterval);
  }
  if (!isAvailable.value() && !waitingForDestroy) {
    waitingForDestroy = true;
    // Claims may still come for it after it is removed: the host notes what it was.
    if (isServer())
      device().Get<PickupsGone>().Note({netId(), powerUpType, t.position(), device().clock().unscaledTime()});
    StartRoutine(Destroy());
  }
}

void PowerUps::Flashing() {
  if (!isAvailable.value()) return;
  if (vq::Renderable* mesh = textureMesh.get()) mesh->SetEnabled(!mesh->enabled());
}

void PowerUps::OnTriggerEnter(vq::Collider& other) {
  if (!isAvailable.value() || !other.CompareTag("Player")) return;
  // Each device takes pickups for its own vehicle only.
  PowerUpsHandler* handler = PowerUpsHandler::Instance().get();
  if (!handler || &handler->gameObject() != &other.gameObject()) return;
  // Cut off from the host (or without its heartbeat), a vehicle takes nothing.
  const LostConnection* heartbeat = LostConnection::instance().get();
  if (!heartbeat || heartbeat->lostConnection) return;

  // On a pure client this hides the pickup here at once; the host's value follows.
  isAvailable.Set(false);
  handler->CmdSyncBehavior(&gameObject());
  if (crossClientSound) {
    handler->CmdPlaySound(&gameObject());
  } else if (vq::SoundSource* sound = audioSource.get()) {
    sound->Play();
  }
  ApplyEffect(*handler);
}

void PowerUps::ApplyEffect(PowerUpsHandler& handler) {
  switch (powerUpType) {
    case PowerUpType::Weapon_Shootgun:
      break;  // the gun's own weapon: used up, nothing more
    case PowerUpType::Weapon_Poison:
      handler.PoisonBullet();
      break;
    case PowerUpType::Weapon_Lightning:
      handler.LightningBullet();
      break;
    case PowerUpType::Weapon_Ice:
      handler.IceBullet();
      break;
    case PowerUpType::Weapon_PoisonIce:
      handler.PoisonIce();
      break;
    case PowerUpType::Weapon_Fire:
      handler.FireBullet();
      break;
    case PowerUpType::Weapon_VioletFire:
      handler.VioletFireBullet();
      break;
    case PowerUpType::Ammo:
      handler.Ammo();
      break;
    case PowerUpType::Health:
      handler.Heal();
      break;
    case PowerUpType::Bomb:
      handler.CmdBomb(&gameObject());
      break;
    case PowerUpType::InstantKill:
      handler.CmdInstantKill();
      break;
    case PowerUpType::IceBomb:
      handler.CmdIceBomb(&gameObject());
      break;
    case PowerUpType::PoisonBomb:
      handler.CmdPoisonBomb(&gameObject());
      break;
  }
}

vq::Routine PowerUps::Destroy() {
  if (vq::Collider* zone = boxCollider.get()) zone->SetEnabled(false);
  if (vq::Renderable* mesh = colorMesh.get()) mesh->SetEnabled(false);
  if (vq::Renderable* mesh = textureMesh.get()) mesh->SetEnabled(false);
  if (vq::GameObject* mark = mapIndicator.get()) mark->SetActive(false);
  co_await vq::WaitSeconds{kHiddenSeconds};
  while (const vq::SoundSource* sound = audioSource.get()) {
    if (!sound->isPlaying()) break;
    co_await vq::NextFrame{};
  }
  // The network destroy removes the copies on every client.
  if (isServer()) device().Destroy(gameObject());
}

}  // namespace velquor
