#pragma once
// The game scene's holder of the two on-screen sticks and of the fire flag: the
// driving stick (read by the local vehicle's movement), the aiming stick and
// `isShootingPress`, true while the fire stick is touched (read by the gun).
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"
#include "vehicle/Joystick.hpp"

namespace velquor {

class JoystickInstance : public vq::Component {
 public:
  vq::Ref<Joystick> leftJoystick;
  vq::Ref<Joystick> rightJoystick;
  bool isShootingPress = false;

  static vq::Ref<JoystickInstance>& Instance();

  void Awake() override;
};

}  // namespace velquor
