/*
 * Compares the local vehicle's points with those of the frame before and answers a drop with an
 * edge flash, a sound and, if the setting allows, a camera shake. The flash then fades over the
 * following frames. Pulse works apart from this, throbbing the health bar while the vehicle is low
 * but not down.
 */
#include "vehicle/HurtFeedback.hpp"

#include <algorithm>
#include <cmath>

#include "core/UIReferences.hpp"
#include "platform/runtime/Device.hpp"
#include "progression/SettingsFlags.hpp"
#include "vehicle/CameraShake.hpp"
#include "vehicle/Health.hpp"

namespace velquor {

void HurtFeedback::Update() {
  Health* health = Health::Instance().get();
  if (health != watched_.get()) {
    // A new vehicle (the first, a rejoin): its points so far are not a loss.
    watched_ = health;
    if (health) lastHealth_ = health->currentHealth;
  }
  if (health) {
    if (health->currentHealth < lastHealth_) Hurt(lastHealth_ - health->currentHealth);
    lastHealth_ = health->currentHealth;
  }
  if (flash_ > 0.0f) flash_ = std::max(0.0f, flash_ - device().clock().deltaTime() / std::max(flashSeconds, 1e-3f));
  if (vq::UiImage* edges = edgeFlash.get()) {
    // flash_ falls evenly from 1 to 0; squared, it leaves a quarter of the peak at the halfway
    // point.
    const float alpha = peak_ * flash_ * flash_;  // eases out
    if (edges->colour.a != alpha) edges->colour.a = alpha;
  }
  Pulse(health);
}

void HurtFeedback::Hurt(int points) {
  const float peak = std::min(flashAlpha + flashAlphaPerPoint * static_cast<float>(points), flashAlphaMost);
  // A fresh loss over a fading one starts from the stronger of the two.
  peak_ = std::max(peak, peak_ * flash_ * flash_);
  // Must come after peak_ is worked out, which needs the old flash_ to tell how bright the fading
  // flash still is.
  flash_ = 1.0f;
  if (SettingsFlags::Current().ScreenShakeEnabled)
    if (CameraShake* shake = CameraShake::Instance().get())
      shake->ShakeOnce(kickMagnitude, kickRoughness, kickFadeIn, kickFadeOut);
  if (vq::SoundSource* sound = hurtSound.get()) sound->Play();
}

void HurtFeedback::Pulse(const Health* health) {
  const UIReferences* ui = UIReferences::Instance().get();
  vq::UiImage* bar = ui ? ui->healthBar.get() : nullptr;
  if (!bar) return;
  const bool low = health && !health->isDead.value() && health->maxHealth > 0 &&
                   static_cast<float>(health->currentHealth) <= lowHealth * static_cast<float>(health->maxHealth);
  // Saved only as the pulse begins: a later frame would save the pulsing colour, and the bar could
  // not get its own back.
  if (low && !pulsing_) barColour_ = bar->colour;
  if (!low) {
    if (pulsing_) bar->colour = barColour_;
    pulsing_ = false;
    return;
  }
  pulsing_ = true;
  // One turn of the sine per pulse, which swings the mix between the bar's own colour at 0 and
  // pulseColour at 1.
  const float phase = static_cast<float>(device().clock().time()) * pulsesPerSecond * 6.2831853f;
  bar->colour = glm::mix(barColour_, pulseColour, 0.5f + 0.5f * std::sin(phase));
}

}  // namespace velquor
