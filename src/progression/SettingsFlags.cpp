/*
 * Looks up the current device's flags, which Settings::Apply fills.
 */
#include "progression/SettingsFlags.hpp"

#include "platform/runtime/Device.hpp"

namespace velquor {

SettingsFlags& SettingsFlags::Current() { return vq::Device::Current().Get<SettingsFlags>(); }

}  // namespace velquor
