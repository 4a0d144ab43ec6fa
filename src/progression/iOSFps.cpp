/*
 * Sets the device's target frame rate on iOS when the component wakes; other platforms keep
 * theirs.
 */
#include "progression/iOSFps.hpp"

#include "platform/device/ApplicationInfo.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/QualitySettings.hpp"

namespace velquor {

void iOSFps::Awake() {
  if (vq::ApplicationInfo::Platform() == "iOS") vq::QualitySettings::Of(device()).targetFrameRate = kTargetFrameRate;
}

}  // namespace velquor
