/*
 * Runs a stick that either stays at a set screen position or appears under the finger. Both modes
 * measure drags from one shared centre, set on entering fixed mode or by each accepted press
 * otherwise.
 */
#include "vehicle/VariableJoystick.hpp"

namespace velquor {

void VariableJoystick::Start() { EnterMode(isFixed); }

void VariableJoystick::ChangeFixed(bool fixed) {
  EnterMode(fixed);
  isFixed = fixed;
}

void VariableJoystick::EnterMode(bool fixed) {
  if (fixed) {
    joystickCenter = fixedScreenPosition;
    ShowBackground(true);
    PlaceHandle(glm::vec2(0.0f));
    if (vq::RectNode* base = background.get()) base->anchoredPosition = fixedScreenPosition;
  } else {
    PlaceHandle(glm::vec2(0.0f));
    ShowBackground(false);
  }
}

void VariableJoystick::OnPointerDown(const vq::PointerEventData& eventData) {
  if (!TakeTouch(eventData)) return;
  // A fixed stick keeps its centre, so a press changes nothing until the first drag.
  if (isFixed) return;
  ShowBackground(true);
  if (vq::RectNode* base = background.get()) base->SetScreenPosition(eventData.position);
  PlaceHandle(glm::vec2(0.0f));
  joystickCenter = eventData.position;
}

void VariableJoystick::OnDrag(const vq::PointerEventData& eventData) {
  if (!IsHeldBy(eventData)) return;
  DragFrom(joystickCenter, eventData.position);
}

void VariableJoystick::OnPointerUp(const vq::PointerEventData& eventData) {
  if (!ReleaseTouch(eventData)) return;
  if (!isFixed) ShowBackground(false);
  // Drags alone update the vector, so without this the last one would outlive the touch.
  inputVector = glm::vec2(0.0f);
  PlaceHandle(glm::vec2(0.0f));
}

}  // namespace velquor
