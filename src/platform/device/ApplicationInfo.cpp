/*
 * Names the program's version and the operating system it was compiled for; the desktop test
 * compares that name's text, so the strings must change together.
 */
#include "platform/device/ApplicationInfo.hpp"

namespace vq {

std::string_view ApplicationInfo::Version() { return VELQUOR_VERSION; }

std::string_view ApplicationInfo::Platform() {
#if defined(__linux__)
  return "Linux";
#elif defined(_WIN32)
  return "Windows";
#elif defined(__APPLE__)
  return "macOS";
#else
  return "Unknown";
#endif
}

bool ApplicationInfo::IsDesktop() {
  const std::string_view platform = Platform();
  return platform == "Linux" || platform == "Windows" || platform == "macOS";
}

}  // namespace vq
