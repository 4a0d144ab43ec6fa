/*
 * Supplies a small networked match: the online scene holds a clock that the host advances, and
 * each vehicle's local player sends a stick by command, which the host writes into a replicated
 * variable.
 */
#include "app/PlaceholderNetContent.hpp"

#include <cmath>

#include "platform/net/NetworkIdentity.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor::app {

void PlaceholderMatchClock::Update() {
  if (!isServer()) return;
  // The fraction stays in elapsed_, so short frames still add up; 2.9 s is published as 2.
  elapsed_ += device().clock().deltaTime();
  matchSeconds.Set(static_cast<int>(elapsed_));
}

void PlaceholderDriver::Update() {
  if (!isLocalPlayer()) return;
  // A slowly turning stick, so the value changes every frame like a held joystick.
  const float t = static_cast<float>(device().clock().time());
  // The stick has unit length and turns one radian per second, a full circle in about 6.3 s.
  CmdSyncInput({std::cos(t), std::sin(t)});
}

void PlaceholderDriver::OnCmdSyncInput(glm::vec2 value) {
  ++commandsApplied;
  syncInput.Set(value);
}

void RegisterPlaceholderNetContent(vq::Device& device) {
  device.scenes().Register(kPlaceholderOfflineScene, [](vq::Device& d) { d.CreateObject("PlaceholderMenu"); });
  device.scenes().Register(kPlaceholderOnlineScene, [](vq::Device& d) {
    vq::GameObject& clock = d.CreateObject("MatchClock");
    clock.AddComponent<vq::NetworkIdentity>();
    clock.AddComponent<PlaceholderMatchClock>();
  });
  device.templates().Register(kPlaceholderVehicleTemplate, [](vq::GameObject& root) {
    root.SetTag("Player");
    root.AddComponent<vq::NetworkIdentity>();
    root.AddComponent<PlaceholderDriver>();
  });
}

}  // namespace velquor::app
