/*
 * Moves the camera after the vehicle once per frame, smoothed, and keeps the audio listener above
 * the vehicle, not at the camera. Without a local player nothing moves.
 */
#include "vehicle/CameraFollow.hpp"

#include "platform/audio/DeviceAudio.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/Player.hpp"

namespace velquor {

vq::Ref<CameraFollow>& CameraFollow::instance() { return vq::ClassInstance<CameraFollow>(); }

void CameraFollow::Awake() { instance() = this; }

void CameraFollow::Start() { runtimeDamping = startDamping; }

void CameraFollow::LateUpdate() {
  Player* local = Player::Instance().get();
  if (!local) return;
  const float dt = device().clock().deltaTime();
  const glm::vec3 vehicle = local->transform().position();
  // Closes a fraction dt of the gap left: with dt 0.02, a gap of 1.0 to damping becomes 0.98.
  runtimeDamping = vq::Lerp(runtimeDamping, damping, dt);
  transform().SetPosition(vq::SmoothDamp(transform().position(), vehicle + offset, velocity, runtimeDamping, dt));
  if (vq::GameObject* listener = audioListener.get()) {
    listener->transform().SetPosition(vehicle + glm::vec3(0, 5, 0));
    vq::DeviceAudio::Of(device()).SetListener(listener->transform().position());
  }
}

}  // namespace velquor
