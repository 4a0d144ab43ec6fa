#pragma once
// An axis-aligned box in world space, for "where something belongs" rules: the floor
// a vehicle drives on, the space bullets fly in. Contains includes the faces and is
// false for a point with a non-finite coordinate; ClosestPoint clamps into the box.
#include <glm/glm.hpp>

namespace vq {

struct Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};

  constexpr bool Contains(const glm::vec3& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
  glm::vec3 ClosestPoint(const glm::vec3& p) const { return glm::clamp(p, min, max); }
};

}  // namespace vq
