/*
 * Looks the quality settings up by type in the given device.
 */
#include "platform/runtime/QualitySettings.hpp"

#include "platform/runtime/Device.hpp"

namespace vq {

QualitySettings& QualitySettings::Of(Device& device) { return device.Get<QualitySettings>(); }

}  // namespace vq
