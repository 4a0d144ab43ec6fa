#pragma once
// A stick whose centre is wherever the finger comes down: its base appears under the
// finger and disappears on release. Before the first touch it rests where the scene put
// it, to show a new player where to touch, but not in a view of a split screen (its
// players mostly hold controllers, and the view is small). With the joysticks hidden in
// the settings the base is never drawn, but the stick still reports its vector. The fire stick
// (`isShootJoystick`) also raises JoystickInstance's fire flag on touch and lowers it
// on release, within the same event.
#include "vehicle/Joystick.hpp"

namespace velquor {

class FloatingJoystick : public Joystick {
 public:
  bool isShootJoystick = false;
  glm::vec2 joystickCenter{0.0f};  // where the current touch began (screen pixels)

  void Start() override;
  void Update() override;
  void OnPointerDown(const vq::PointerEventData& eventData) override;
  void OnDrag(const vq::PointerEventData& eventData) override;
  void OnPointerUp(const vq::PointerEventData& eventData) override;
};

}  // namespace velquor
