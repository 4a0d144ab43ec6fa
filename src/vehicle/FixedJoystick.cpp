/*
 * A stick with a fixed base: Start records the base's pivot on the screen, and drags by the
 * holding touch are measured from that point.
 */
#include "vehicle/FixedJoystick.hpp"

#include "platform/ui/Canvas.hpp"

namespace velquor {

void FixedJoystick::Start() {
  vq::RectNode* base = background.get();
  if (!base) return;
  vq::Canvas* canvas = base->canvas();
  // Off screen space the pivot is a world point, which cam turns into a screen position.
  if (cam && canvas && !canvas->isScreenSpace()) {
    joystickPosition = glm::vec2(cam(base->WorldPivot()));
  } else if (auto onScreen = base->ScreenPivot()) {
    joystickPosition = *onScreen;
  }
}

void FixedJoystick::OnDrag(const vq::PointerEventData& eventData) {
  if (!IsHeldBy(eventData)) return;
  DragFrom(joystickPosition, eventData.position);
}

void FixedJoystick::OnPointerUp(const vq::PointerEventData& eventData) {
  if (!ReleaseTouch(eventData)) return;
  inputVector = glm::vec2(0.0f);
  PlaceHandle(glm::vec2(0.0f));
}

}  // namespace velquor
