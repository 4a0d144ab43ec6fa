#pragma once
// The graphics device identifier a desktop reports: derived from the OpenGL vendor
// and renderer names (a hash), so every renderer, software ones and test displays
// included, has a real identifier and none is 0 (which means "no graphics device").
#include <string_view>

namespace vq {

// A positive identifier for the pair of names; equal names give equal identifiers.
int GraphicsDeviceIdentifier(std::string_view vendor, std::string_view renderer);
// The identifier of the current OpenGL context's device.
int CurrentGraphicsDeviceIdentifier();

}  // namespace vq
