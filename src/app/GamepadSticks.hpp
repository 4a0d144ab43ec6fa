#pragma once
// A game controller on the on-screen sticks: the left stick drives, the right stick
// aims, and the fire flag is up while the right stick is pushed past a small radius
// or the right trigger is held. The controller takes a stick only while it is pushed,
// so touch and mouse keep working beside it.
#include "platform/render/WindowEvent.hpp"

namespace vq {
class Device;
}

namespace velquor::app {

class GamepadSticks {
 public:
  static constexpr float kDeadZone = 0.15f;
  static constexpr float kFireRadius = 0.3f;
  static constexpr float kTriggerThreshold = 0.5f;

  // Applies this frame's controller state to the device's JoystickInstance.
  void Apply(vq::Device& device, const vq::GamepadState& pad);

 private:
  bool driving_ = false;
  bool aiming_ = false;
};

}  // namespace velquor::app
