#include "vehicle/Joystick.hpp"

#include "platform/runtime/GameObject.hpp"
#include "vehicle/DeskControls.hpp"

namespace velquor {

void Joystick::ClampJoystick() {
  if (joystickMode == JoystickMode::Horizontal)
    inputVector.y = 0.0f;
  else if (joystickMode == JoystickMode::Vertical)
    inputVector.x = 0.0f;
}

void Joystick::DragFrom(glm::vec2 centre, glm::vec2 pointer) {
  vq::RectNode* base = background.get();
  if (!base) return;
  // r is half the base's width. The pointer is in screen pixels, so the width is taken
  // on the screen (the same as the base's size on a canvas at scale 1) and the stick
  // travels as far as the drawn base on any screen; the knob is placed in the base's
  // own units, where the same r is half its size.
  const float r = base->RectSize().x * 0.5f;
  if (r <= 0.0f) return;
  const glm::vec2 d = pointer - centre;
  const float length = glm::length(d);
  if (length <= r)
    inputVector = d / r;
  else
    inputVector = d / length;
  ClampJoystick();
  PlaceHandle(inputVector * r * handleLimit);
}

bool Joystick::TakeTouch(const vq::PointerEventData& eventData) {
  // At a desk the mouse fires instead of grabbing a stick.
  if (DeskControls* desk = DeskControls::Instance().get(); desk && desk->TakePress(eventData)) return false;
  if (heldBy_ && *heldBy_ != eventData.pointerId) return false;
  heldBy_ = eventData.pointerId;
  return true;
}

bool Joystick::IsHeldBy(const vq::PointerEventData& eventData) const {
  return heldBy_ && *heldBy_ == eventData.pointerId;
}

bool Joystick::ReleaseTouch(const vq::PointerEventData& eventData) {
  if (DeskControls* desk = DeskControls::Instance().get(); desk && desk->Release(eventData)) return false;
  if (!IsHeldBy(eventData)) return false;
  heldBy_.reset();
  return true;
}

void Joystick::OnDisable() {
  if (!heldBy_) return;
  vq::PointerEventData lift;
  lift.pointerId = *heldBy_;
  OnPointerUp(lift);
  heldBy_.reset();
}

void Joystick::PlaceHandle(glm::vec2 anchoredPosition) {
  if (vq::RectNode* knob = handle.get()) knob->anchoredPosition = anchoredPosition;
}

void Joystick::ShowBackground(bool shown) {
  if (vq::RectNode* base = background.get()) base->gameObject().SetActive(shown);
}

}  // namespace velquor
