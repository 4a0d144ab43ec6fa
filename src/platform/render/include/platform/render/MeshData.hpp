#pragma once
// CPU-side triangle lists built in code (see MeshBuilder) before upload to the GPU.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace vq {

struct MeshVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

// Triangles as index triples. Each triangle (a, b, c) satisfies
// cross(b - a, c - a) pointing along its outward normal.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
};

}  // namespace vq
