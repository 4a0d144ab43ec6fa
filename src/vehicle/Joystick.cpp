#include "vehicle/Joystick.hpp"

#include "platform/runtime/GameObject.hpp"

namespace velquor {

void Joystick::ClampJoystick() {
  if (joystickMode == JoystickMode::Horizontal) inputVector.y = 0.0f;
  else if (joystickMode == JoystickMode::Vertical) inputVector.x = 0.0f;
}

void Joystick::DragFrom(glm::vec2 centre, glm::vec2 pointer) {
  vq::RectNode* base = background.get();
  if (!base) return;
  // r is half the base's width. The pointer is in screen pixels, so the width is taken
  // on the screen (the same as the base's size on a canvas at scale 1) and the stick
  // travels as far as the drawn base on any screen; the knob is placed in the base's
  // own units, where the same r is half its size.
  const float radiusPixels = base->ScreenSize().x * 0.5f;
  const float radiusUnits = base->RectSize().x * 0.5f;
  if (radiusPixels <= 0.0f) return;
  const glm::vec2 d = pointer - centre;
  const float length = glm::length(d);
  if (length <= radiusPixels) inputVector = d / radiusPixels;
  else inputVector = d / length;
  ClampJoystick();
  PlaceHandle(inputVector * radiusUnits * handleLimit);
}

void Joystick::PlaceHandle(glm::vec2 anchoredPosition) {
  if (vq::RectNode* knob = handle.get()) knob->anchoredPosition = anchoredPosition;
}

void Joystick::ShowBackground(bool shown) {
  if (vq::RectNode* base = background.get()) base->gameObject().SetActive(shown);
}

}  // namespace velquor
