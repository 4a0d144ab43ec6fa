/*
 * A stick that appears where it is pressed: a press accepted by TakeTouch moves the base there,
 * and drags are measured from that point. Lifting the same touch hides the base and zeroes the
 * input. A shooting stick also holds the shared fire flag up in between.
 */
#include "vehicle/FloatingJoystick.hpp"

#include "platform/runtime/Device.hpp"
#include "platform/ui/Screen.hpp"
#include "progression/SettingsFlags.hpp"
#include "vehicle/JoystickInstance.hpp"

namespace velquor {

namespace {
void SetFireFlag(bool pressed) {
  if (JoystickInstance* sticks = JoystickInstance::Instance().get()) sticks->isShootingPress = pressed;
}
}  // namespace

void FloatingJoystick::Start() {
  if (SettingsFlags::Current().HideJoystick) ShowBackground(false);
}

void FloatingJoystick::Update() {
  if (!held() && vq::Screen::Of(device()).splitView()) ShowBackground(false);
}

void FloatingJoystick::OnPointerDown(const vq::PointerEventData& eventData) {
  if (!TakeTouch(eventData)) return;
  if (!SettingsFlags::Current().HideJoystick) ShowBackground(true);
  if (vq::RectNode* base = background.get()) base->SetScreenPosition(eventData.position);
  PlaceHandle(glm::vec2(0.0f));
  joystickCenter = eventData.position;
  if (isShootJoystick) SetFireFlag(true);
}

void FloatingJoystick::OnDrag(const vq::PointerEventData& eventData) {
  if (!IsHeldBy(eventData)) return;
  DragFrom(joystickCenter, eventData.position);
}

void FloatingJoystick::OnPointerUp(const vq::PointerEventData& eventData) {
  if (!ReleaseTouch(eventData)) return;
  ShowBackground(false);
  inputVector = glm::vec2(0.0f);
  // Joystick::OnDisable lifts a held touch through here as well, so the flag does not stay up when
  // the stick is disabled mid-press.
  if (isShootJoystick) SetFireFlag(false);
  // The knob keeps its place until the next touch puts it back at the centre.
}

}  // namespace velquor
