/*
 * Moves, turns and paints one model. Update glides it towards `pos` and turns it to the side when
 * not selected, or spins it when selected and not dragged. OnDrag turns a selected model by hand
 * and sets the flag that holds the spin back.
 */
#include "progression/SkinHolder.hpp"

#include <algorithm>

#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"
#include "progression/SkinInfo.hpp"

namespace velquor {

namespace {
constexpr float kSideYaw = -90.0f;  // how a model off centre faces
constexpr float kPi = 3.14159265f;
}  // namespace

void SkinHolder::Start() { transform().SetPosition(pos); }

void SkinHolder::Paint() {
  if (!skinInfo) return;
  velquor::Paint(axle.get(), skinInfo->axle);
  velquor::Paint(body.get(), skinInfo->body);
  velquor::Paint(guns.get(), skinInfo->guns);
  // At most two wheels are painted, fewer if the list is shorter.
  for (std::size_t i = 0; i < wheels.size() && i < 2; ++i) velquor::Paint(wheels[i].get(), skinInfo->wheel);
}

void SkinHolder::Update() {
  const float dt = device().clock().deltaTime();
  vq::Transform& t = transform();
  if (!isSelected)
    t.SetRotation(vq::Nlerp(t.rotation(), vq::YawRotation(kSideYaw), lerpSpeed * dt));
  else if (!isDragging)
    t.RotateLocal(glm::vec3(0, 1, 0), autoRotSpeed * dt);
  const float speed = isInvisible ? invisibleMoveSpeed : moveSpeed;
  // The clamp makes a long frame land on `pos` instead of overshooting: speed 5 over 0.3 s gives
  // 1.5, cut to 1.
  t.SetPosition(glm::mix(t.position(), pos, std::clamp(speed * dt, 0.0f, 1.0f)));
}

void SkinHolder::OnDrag(float horizontalMovement) {
  if (!isSelected) return;
  isDragging = true;
  const float dt = device().clock().deltaTime();
  // `rot` carries over between calls, so the turn eases in; a movement of 2 at `rotSpeed` 45 aims
  // at about 1.57 radians.
  rot = vq::Lerp(rot, horizontalMovement * rotSpeed * kPi / 180.0f, lerpSpeed * dt);
  transform().RotateLocal(glm::vec3(0, 1, 0), -rot);
}

}  // namespace velquor
