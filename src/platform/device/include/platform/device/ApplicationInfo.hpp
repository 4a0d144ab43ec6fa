#pragma once
// What the running program is: its version text (the project's version, compared
// between host and joining devices) and the platform it runs on.
#include <string_view>

namespace vq {

struct ApplicationInfo {
  static std::string_view Version();
  // "Linux", "Windows", "macOS", ... as built.
  static std::string_view Platform();
  // A desktop system (Linux, Windows, macOS), where a program is quit from its menu.
  static bool IsDesktop();
};

}  // namespace vq
