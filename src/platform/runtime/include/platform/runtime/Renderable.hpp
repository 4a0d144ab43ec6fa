#pragma once
// What an object looks like: a low-poly shape built in code with a named material.
// Scenes and templates describe their looks with these; the renderer (when there is
// a window) turns each into a mesh instance at the object's world pose. Skins repaint
// a part by changing its material name and colour.
#include <glm/glm.hpp>

#include <string>

#include "platform/runtime/Component.hpp"

namespace vq {

enum class Shape { Box, Cylinder, Sphere, Capsule, Plane, Cone };

class Renderable : public Component {
 public:
  Renderable() = default;
  Renderable(Shape shapeKind, glm::vec3 shapeSize, std::string materialName, glm::vec4 baseColour)
      : shape(shapeKind), size(shapeSize), material(std::move(materialName)), colour(baseColour) {}

  Shape shape = Shape::Box;
  // Full extents of the shape in the object's local units (before its scale).
  glm::vec3 size{1.0f};
  glm::vec3 offset{0.0f};
  std::string material = "default";
  glm::vec4 colour{1.0f};
  glm::vec3 emissive{0.0f};
  bool castShadows = true;
  // Never moves once built (the arena's ground, walls and buildings): a split screen
  // draws its shadow once and keeps it.
  bool isStatic = false;
};

}  // namespace vq
