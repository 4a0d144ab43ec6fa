#pragma once
// What the colliders are made with, each member at the engine's default: fill in what
// differs and create the collider with it,
//   vq::BoxColliderDef def;
//   def.size = {1.4f, 0.8f, 1.8f};
//   def.friction = 0.2f;
//   object.AddComponent<vq::BoxCollider>(def);
// ColliderDef holds what every shape has; each shape's def adds its own sizes.
#include <glm/glm.hpp>

#include <vector>

namespace vq {

struct ColliderDef {
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // offset of the shape from the object's origin, in the object's space
  float friction = 0.6f;
  float bounciness = 0.0f;
};

struct BoxColliderDef : ColliderDef {
  glm::vec3 size{1.0f};  // full size (the unit cube)
};

struct SphereColliderDef : ColliderDef {
  float radius = 0.5f;
};

// Upright (along the object's y axis); the height is the full height, caps included.
struct CapsuleColliderDef : ColliderDef {
  float radius = 0.5f;
  float height = 2.0f;
};

// Triangles in the object's space, three indices each; static only.
struct MeshColliderDef : ColliderDef {
  std::vector<glm::vec3> vertices;
  std::vector<int> indices;
};

}  // namespace vq
