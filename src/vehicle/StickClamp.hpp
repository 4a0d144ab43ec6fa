#pragma once
// A stick vector as the host accepts it from a device: at most length 1, pointing
// the way it was sent. Scaling by the larger component first keeps a hostile
// (1e30, -1e30) from overflowing to infinity on the way to its length.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace velquor {

inline glm::vec2 ClampStick(glm::vec2 value) {
  if (!std::isfinite(value.x) || !std::isfinite(value.y)) return glm::vec2(0.0f);
  const float largest = std::max(std::abs(value.x), std::abs(value.y));
  if (largest <= 1.0f && glm::dot(value, value) <= 1.0f) return value;
  value /= largest;
  return value / std::sqrt(glm::dot(value, value));
}

}  // namespace velquor
