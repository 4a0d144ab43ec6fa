#include "vehicle/CameraShake.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Device.hpp"
#include "platform/runtime/Transform.hpp"

namespace velquor {

vq::Ref<CameraShake>& CameraShake::Instance() { return vq::ClassInstance<CameraShake>(); }

void CameraShake::Awake() {
  Instance() = this;
  restPosition_ = transform().localPosition();
  restRotation_ = transform().localRotation();
}

void CameraShake::ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime) {
  // Each shake starts at its own place in the noise, so two at once do not move as one
  // (and the game's random draws are left alone).
  const float tick = kNoiseSpacing * static_cast<float>(++started_);
  shakes_.push_back(Shake{magnitude, roughness, fadeInTime, fadeOutTime, 0.0f, false, tick});
}

// Smooth noise in -1 .. 1 per axis: a few incommensurate sines.
glm::vec3 CameraShake::Noise(float tick) {
  auto axis = [tick](float phase) {
    return 0.5f * std::sin(tick + phase) + 0.3f * std::sin(2.31f * tick + 1.7f * phase) +
           0.2f * std::sin(4.17f * tick + 2.9f * phase);
  };
  return {axis(0.0f), axis(11.3f), axis(23.7f)};
}

void CameraShake::LateUpdate() {
  if (shakes_.empty()) return;
  const float dt = device().clock().deltaTime();
  positionOffset_ = glm::vec3(0.0f);
  rotationOffset_ = glm::vec3(0.0f);
  for (Shake& s : shakes_) {
    if (!s.fadingOut) {
      s.fade = s.fadeInTime > 0.0f ? std::min(1.0f, s.fade + dt / s.fadeInTime) : 1.0f;
      s.fadingOut = s.fade >= 1.0f;  // a shake once: straight into its fade-out
    } else {
      s.fade = s.fadeOutTime > 0.0f ? std::max(0.0f, s.fade - dt / s.fadeOutTime) : 0.0f;
    }
    s.tick += dt * s.roughness * s.fade;
    const glm::vec3 n = Noise(s.tick) * (s.magnitude * s.fade);
    positionOffset_ += n * kPositionInfluence;
    rotationOffset_ += n * kRotationInfluence;
  }
  std::erase_if(shakes_, [](const Shake& s) { return s.fadingOut && s.fade <= 0.0f; });
  transform().SetLocalPosition(restPosition_ + positionOffset_);
  transform().SetLocalRotation(restRotation_ * glm::quat(glm::radians(rotationOffset_)));
  if (shakes_.empty()) {
    positionOffset_ = glm::vec3(0.0f);
    rotationOffset_ = glm::vec3(0.0f);
    transform().SetLocalPosition(restPosition_);
    transform().SetLocalRotation(restRotation_);
  }
}

}  // namespace velquor
