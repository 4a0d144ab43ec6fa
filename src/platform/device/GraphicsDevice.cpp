/*
 * Fetches the GraphicsDevice instance that belongs to the given Device.
 */
#include "platform/device/GraphicsDevice.hpp"

#include "platform/runtime/Device.hpp"

namespace vq {

GraphicsDevice& GraphicsDevice::Of(Device& device) { return device.Get<GraphicsDevice>(); }

}  // namespace vq
