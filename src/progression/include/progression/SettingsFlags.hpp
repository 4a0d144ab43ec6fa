#pragma once
// The settings panel's class-wide switches, per device. They start false when the
// game starts and take the panel's values when it applies its changes; the joysticks,
// the bomb effects, the camera shake and the damage numbers read them.
namespace velquor {

struct SettingsFlags {
  bool VibrationEnabled = false;
  bool ScreenShakeEnabled = false;
  bool HideJoystick = false;          // draw the floating joysticks without their base
  bool DamageNumbersEnabled = false;  // this device's hits show their damage

  // The current device's flags.
  static SettingsFlags& Current();
};

}  // namespace velquor
