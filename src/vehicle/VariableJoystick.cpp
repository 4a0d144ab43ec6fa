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
  if (isFixed) return;
  ShowBackground(true);
  if (vq::RectNode* base = background.get()) base->SetScreenPosition(eventData.position);
  PlaceHandle(glm::vec2(0.0f));
  joystickCenter = eventData.position;
}

void VariableJoystick::OnDrag(const vq::PointerEventData& eventData) { DragFrom(joystickCenter, eventData.position); }

void VariableJoystick::OnPointerUp(const vq::PointerEventData&) {
  if (!isFixed) ShowBackground(false);
  inputVector = glm::vec2(0.0f);
  PlaceHandle(glm::vec2(0.0f));
}

}  // namespace velquor
