/*
 * Publishes this component through Instance, where FloatingJoystick sets isShootingPress and
 * DeskControls reads rightJoystick.
 */
#include "vehicle/JoystickInstance.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

vq::Ref<JoystickInstance>& JoystickInstance::Instance() { return vq::ClassInstance<JoystickInstance>(); }

void JoystickInstance::Awake() { Instance() = vq::Ref<JoystickInstance>(this); }

}  // namespace velquor
