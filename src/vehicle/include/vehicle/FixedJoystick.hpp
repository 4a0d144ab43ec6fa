#pragma once
// A stick whose centre is the base's place on the screen, found on its first frame.
// `cam` is the camera's world-to-screen projection (world point -> x, y pixels, z
// depth; e.g. vq::CameraProjection::WorldToScreenPoint), used when the base sits on
// a world-space canvas; on a screen-space canvas (or without `cam`) the base's screen
// position is taken straight from its rectangle.
#include <functional>

#include "vehicle/Joystick.hpp"

namespace velquor {

class FixedJoystick : public Joystick {
 public:
  glm::vec2 joystickPosition{0.0f};  // the base's screen position (pixels)
  std::function<glm::vec3(const glm::vec3&)> cam;

  void Start() override;
  void OnPointerDown(const vq::PointerEventData& eventData) override {
    if (TakeTouch(eventData)) OnDrag(eventData);
  }
  void OnDrag(const vq::PointerEventData& eventData) override;
  void OnPointerUp(const vq::PointerEventData& eventData) override;
};

}  // namespace velquor
