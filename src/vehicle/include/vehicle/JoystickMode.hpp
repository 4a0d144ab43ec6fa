#pragma once
// Which axes an on-screen stick reports.
namespace velquor {

enum class JoystickMode { AllAxis = 0, Horizontal = 1, Vertical = 2 };

}  // namespace velquor
