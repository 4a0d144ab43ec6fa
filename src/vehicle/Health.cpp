#include "vehicle/Health.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/UIReferences.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/LocalVehicleMemory.hpp"
#include "vehicle/PlayerStats.hpp"
#include "vehicle/Revive.hpp"

namespace velquor {

vq::Ref<Health>& Health::Instance() { return vq::ClassInstance<Health>(); }

void Health::Start() {
  if (!isLocalPlayer()) return;
  Instance() = this;
  // Back after a drop in the same vehicle: the points it had (down stays down).
  if (LocalVehicleMemory::Rejoined(device()))
    currentHealth = std::clamp(LocalVehicleMemory::Of(device()).health, 0, maxHealth);
}

void Health::Update() {
  if (!isLocalPlayer()) return;
  LocalVehicleMemory& memory = LocalVehicleMemory::Of(device());
  memory.held = true;
  memory.health = currentHealth;
  UIReferences* ui = UIReferences::Instance().get();
  if (!ui) return;
  // The figure is shown unscaled, so it reads as a percentage when the cap is 100.
  if (vq::Text* text = ui->healthText.get()) text->text = fmt::format("{}%", currentHealth);
  if (vq::UiImage* bar = ui->healthBar.get(); bar && maxHealth > 0) {
    const float target = static_cast<float>(currentHealth) / static_cast<float>(maxHealth);
    bar->SetFillAmount(vq::MoveTowards(bar->fillAmount, target, device().clock().deltaTime()));
  }
}

void Health::TakeHealth(int damage) {
  currentHealth = std::clamp(currentHealth - damage, 0, maxHealth);
  // Damage to a vehicle already down only keeps it at 0.
  if (currentHealth == 0 && !isDead.value()) {
    isDead.Set(true);
    CmdSyncState(true);
  }
}

void Health::Revive() {
  isDead.Set(false);
  CmdSyncState(false);
  currentHealth = kRevivedHealth;
}

void Health::OnCmdSyncState(bool value) {
  // (On the host's own vehicle the state is already set here: the count goes by the
  // command.)
  ::velquor::Revive* timer = revive.get();
  if (value) {
    // Down already: counted once (a device may say so again after a state of ours that
    // crossed its own on the way).
    if (downCounted_) return;
    downCounted_ = true;
    isDead.Set(true);
    if (timer) timer->BeginDown();
    if (PlayerStats* stats = playerStats.get()) stats->downs.Set(stats->downs.value() + 1);
    return;
  }
  // Up again only after a revive the host's timer completed. The device that thought
  // otherwise hears again that it is down.
  if (downCounted_ && timer && !timer->reviveCompleted()) {
    RefuseCommand("it was not revived");
    SetDirtyBit(0);
    return;
  }
  downCounted_ = false;
  isDead.Set(false);
}

}  // namespace velquor
