#pragma once
// The settings panel's class-wide switches, per device. They start false when the
// game starts and take the panel's values when it applies its changes; the joysticks,
// the bomb effects and the camera shake read them.
namespace velquor {

struct SettingsFlags {
  bool VibrationEnabled = false;
  bool ScreenShakeEnabled = false;
  bool HideJoystick = false;  // draw the floating joysticks without their base

  // The current device's flags.
  static SettingsFlags& Current();
};

}  // namespace velquor
