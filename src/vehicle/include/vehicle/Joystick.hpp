#pragma once
#include <optional>
// Base of the on-screen sticks: turns the pointer events of a touch that began on
// the widget into `inputVector` (each component in -1..1, length at most 1, up is +y,
// right is +x; zero while untouched). The kinds differ only in where the stick's
// centre lies (FloatingJoystick, FixedJoystick, VariableJoystick).
//
// The widget's own object carries a RectNode and a raycast-target image: that is the
// touch area. `background` is the drawn base and `handle` the knob, a child of
// `background` placed by its anchored position. There is no dead zone.
#include <glm/glm.hpp>

#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/ui/PointerEvent.hpp"
#include "platform/ui/RectNode.hpp"
#include "vehicle/JoystickMode.hpp"

namespace velquor {

class Joystick : public vq::Component, public vq::PointerHandler {
 public:
  float handleLimit = 1.0f;  // how far the knob may travel, as a fraction of the base's half width
  JoystickMode joystickMode = JoystickMode::AllAxis;
  glm::vec2 inputVector{0.0f};
  vq::Ref<vq::RectNode> background;
  vq::Ref<vq::RectNode> handle;

  float Horizontal() const { return inputVector.x; }
  float Vertical() const { return inputVector.y; }
  glm::vec2 Direction() const { return inputVector; }

  // The base does nothing with pointer events; each kind overrides them.
  void OnPointerDown(const vq::PointerEventData&) override {}
  void OnDrag(const vq::PointerEventData&) override {}
  void OnPointerUp(const vq::PointerEventData&) override {}

  // Applies `joystickMode` to `inputVector`.
  void ClampJoystick();

  // A stick taken away while a finger is on it lets go as if the finger lifted, so
  // it neither keeps driving nor keeps the fire flag up.
  void OnDisable() override;

 protected:
  // One finger holds a stick: a second finger coming down on it is ignored, and so
  // are its moves and its lift. TakeTouch/IsHeldBy/ReleaseTouch guard the kinds'
  // handlers. At a desk (DeskControls) the mouse's presses fire instead, and never
  // reach a stick.
  bool TakeTouch(const vq::PointerEventData& eventData);
  bool IsHeldBy(const vq::PointerEventData& eventData) const;
  bool ReleaseTouch(const vq::PointerEventData& eventData);
  bool held() const { return heldBy_.has_value(); }

  // The stick value for a pointer at `pointer` with the stick's centre at `centre`
  // (screen pixels), and the knob placed to match.
  void DragFrom(glm::vec2 centre, glm::vec2 pointer);
  void PlaceHandle(glm::vec2 anchoredPosition);
  void ShowBackground(bool shown);

 private:
  std::optional<vq::PointerId> heldBy_;
};

}  // namespace velquor
