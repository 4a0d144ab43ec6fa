#pragma once
// A stick switchable at run time between fixed mode (the base stays at
// `fixedScreenPosition`, its anchored position) and floating mode (the base appears
// under the finger, as FloatingJoystick, without the fire flag or the hide setting).
#include "vehicle/Joystick.hpp"

namespace velquor {

class VariableJoystick : public Joystick {
 public:
  bool isFixed = true;
  glm::vec2 fixedScreenPosition{0.0f};
  glm::vec2 joystickCenter{0.0f};

  void ChangeFixed(bool fixed);

  void Start() override;
  void OnPointerDown(const vq::PointerEventData& eventData) override;
  void OnDrag(const vq::PointerEventData& eventData) override;
  void OnPointerUp(const vq::PointerEventData& eventData) override;

 private:
  void EnterMode(bool fixed);
};

}  // namespace velquor
