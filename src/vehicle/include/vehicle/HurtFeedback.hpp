#pragma once
// What the player feels of the damage their own vehicle takes: the screen's edges
// flash red (deeper for a bigger loss), the camera kicks briefly (when the
// "ScreenShake" setting is on) and a crunch sounds; while health is low the heads-up
// health bar pulses. It watches the local vehicle's health, so whatever takes points
// off (an enemy's touch, anything later) shows the same way.
#include <glm/glm.hpp>

#include "platform/audio/SoundSource.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/ui/UiImage.hpp"

namespace velquor {

class Health;

class HurtFeedback : public vq::Component {
 public:
  // Scene settings.
  vq::Ref<vq::UiImage> edgeFlash;  // over the whole view, its alpha the flash
  vq::Ref<vq::SoundSource> hurtSound;
  float flashSeconds = 0.45f;        // from its peak to nothing
  float flashAlpha = 0.35f;          // for the smallest loss...
  float flashAlphaPerPoint = 0.02f;  // ...deeper by this per point lost...
  float flashAlphaMost = 0.8f;       // ...up to this
  float kickMagnitude = 2.5f;        // the camera's kick (CameraShake's units)
  float kickRoughness = 12.0f;
  float kickFadeIn = 0.02f;
  float kickFadeOut = 0.3f;
  float lowHealth = 0.3f;  // the share of the cap at or below which the bar pulses
  float pulsesPerSecond = 2.0f;
  glm::vec4 pulseColour{1.0f, 0.75f, 0.6f, 1.0f};

  // How strongly the edges glow now (0 to 1).
  float flash() const { return flash_; }
  bool pulsing() const { return pulsing_; }

  void Update() override;

 private:
  void Hurt(int points);
  void Pulse(const Health* health);

  vq::Ref<Health> watched_;
  int lastHealth_ = 0;
  float flash_ = 0.0f;
  float peak_ = 0.0f;
  bool pulsing_ = false;
  glm::vec4 barColour_{1.0f};
};

}  // namespace velquor
