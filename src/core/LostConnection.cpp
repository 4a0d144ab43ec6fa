#include "core/LostConnection.hpp"

#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<LostConnection>& LostConnection::instance() { return vq::ClassInstance<LostConnection>(); }

void LostConnection::Start() { instance() = this; }

void LostConnection::Update() {
  const float dt = device().clock().deltaTime();
  // Two setter calls on purpose: the host's value goes 0 and back to one frame time,
  // so it is marked changed every frame and sent at every sync. One call with an
  // unchanged value would stay off the wire, and the clients would soon read "lost".
  if (isServer()) timeOut.Set(0.0f);
  timeOut.Set(timeOut.value() + dt);
  lostConnection = timeOut.value() >= kSilenceSeconds;

  if (vq::UiImage* icon = wifiError.get()) {
    const float alpha = vq::MoveTowards(icon->colour.a, lostConnection ? kIconAlpha : 0.0f, kIconFadeRate * dt);
    icon->colour = glm::vec4(1.0f, 1.0f, 1.0f, alpha);
  }
}

}  // namespace velquor
