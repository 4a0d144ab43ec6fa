/*
 * Reduces the controller state to six pressed flags and sends the device's input only those that
 * differ from the previous call. A stick arrow still held when a match begins is released, because
 * the stick then reads as centred.
 */
#include "GamepadKeys.hpp"

#include "platform/input/Input.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/JoystickInstance.hpp"

namespace velquor::app {

void GamepadKeys::Apply(vq::Device& device, const vq::GamepadState& pad) {
  vq::Device::Scope scope(device);
  // In a match the stick drives (GamepadSticks); elsewhere it moves through the menus.
  const glm::vec2 stick = pad.connected && !JoystickInstance::Instance() ? pad.leftStick : glm::vec2(0.0f);
  // Same order as kMapped: the index alone ties a flag to its key.
  const std::array<bool, kKeys> now{
      pad.dpadUp || stick.y > kStickPress,
      pad.dpadDown || stick.y < -kStickPress,
      pad.dpadLeft || stick.x < -kStickPress,
      pad.dpadRight || stick.x > kStickPress,
      pad.a,
      pad.b || pad.start,
  };
  vq::Input& input = vq::Input::Of(device);
  for (std::size_t i = 0; i < kKeys; ++i) {
    if (now[i] == held_[i]) continue;
    held_[i] = now[i];
    input.SetKey(kMapped[i], now[i]);
  }
}

}  // namespace velquor::app
