/*
 * Holds a device's screen size, with both sides kept to at least one pixel for later divisions.
 */
#include "platform/ui/Screen.hpp"

#include <algorithm>

#include "platform/runtime/Device.hpp"

namespace vq {

Screen& Screen::Current() { return Device::Current().Get<Screen>(); }
Screen& Screen::Of(Device& device) { return device.Get<Screen>(); }

void Screen::SetSize(glm::vec2 pixels) { size_ = glm::vec2(std::max(pixels.x, 1.0f), std::max(pixels.y, 1.0f)); }

}  // namespace vq
