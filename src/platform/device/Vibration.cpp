/*
 * Counts every vibration request, and separately those for which the motor reported success.
 */
#include "platform/device/Vibration.hpp"

#include "platform/runtime/Device.hpp"

namespace vq {

Vibration& Vibration::Of(Device& device) { return device.Get<Vibration>(); }

void Vibration::Vibrate() {
  ++requests_;
  if (motor_ && motor_()) ++vibrations_;
}

}  // namespace vq
