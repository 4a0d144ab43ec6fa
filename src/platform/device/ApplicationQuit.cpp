/*
 * Looks up the ApplicationQuit that belongs to a given device.
 */
#include "platform/device/ApplicationQuit.hpp"

#include "platform/runtime/Device.hpp"

namespace vq {

ApplicationQuit& ApplicationQuit::Of(Device& device) { return device.Get<ApplicationQuit>(); }

}  // namespace vq
