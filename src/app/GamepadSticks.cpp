/*
 * Copies the controller onto the device's sticks while it is in use. Each stick has a flag that
 * remembers the controller moved it, so letting go or unplugging writes zero once and later calls
 * leave the stick to other input.
 */
#include "GamepadSticks.hpp"

#include "platform/runtime/Device.hpp"
#include "vehicle/Joystick.hpp"
#include "vehicle/JoystickInstance.hpp"

namespace velquor::app {

namespace {
glm::vec2 DeadZone(glm::vec2 v) { return glm::length(v) < GamepadSticks::kDeadZone ? glm::vec2(0.0f) : v; }
// Shortens only vectors longer than 1: (1, 1) becomes about (0.71, 0.71), while a half push keeps
// its length.
glm::vec2 Unit(glm::vec2 v) { return glm::length(v) > 1.0f ? glm::normalize(v) : v; }
}  // namespace

void GamepadSticks::Apply(vq::Device& device, const vq::GamepadState& pad) {
  vq::Device::Scope scope(device);
  JoystickInstance* sticks = JoystickInstance::Instance().get();
  if (!sticks) return;
  const bool connected = pad.connected;
  if (Joystick* drive = sticks->leftJoystick.get()) {
    const glm::vec2 v = connected ? DeadZone(pad.leftStick) : glm::vec2(0.0f);
    if (v != glm::vec2(0.0f)) {
      drive->inputVector = Unit(v);
      driving_ = true;
    } else if (driving_) {
      drive->inputVector = glm::vec2(0.0f);
      driving_ = false;
    }
  }
  if (Joystick* aim = sticks->rightJoystick.get()) {
    const glm::vec2 v = connected ? DeadZone(pad.rightStick) : glm::vec2(0.0f);
    // Uses the raw stick length: 0.2 aims without firing, 0.4 does both. The trigger alone fires
    // with a zero aim vector.
    const bool fire = connected && (glm::length(pad.rightStick) > kFireRadius || pad.rightTrigger > kTriggerThreshold);
    if (v != glm::vec2(0.0f) || fire) {
      aim->inputVector = Unit(v);
      sticks->isShootingPress = fire;
      aiming_ = true;
    } else if (aiming_) {
      aim->inputVector = glm::vec2(0.0f);
      sticks->isShootingPress = false;
      aiming_ = false;
    }
  }
}

}  // namespace velquor::app
