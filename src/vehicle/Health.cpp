#include "vehicle/Health.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/UIReferences.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/LocalVehicleMemory.hpp"
#include "vehicle/PlayerStats.hpp"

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
  isDead.Set(value);
  if (!value) return;
  if (PlayerStats* stats = playerStats.get()) stats->downs.Set(stats->downs.value() + 1);
}

}  // namespace velquor
