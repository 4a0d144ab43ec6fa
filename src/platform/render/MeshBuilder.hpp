#pragma once
// Flat-shaded low-poly primitives, centred on the origin, built in code. Every face
// has its own vertices so normals stay sharp. Y is the axis of the round shapes.
#include "platform/render/MeshData.hpp"
#include "platform/runtime/Renderable.hpp"

namespace vq {

class MeshBuilder {
 public:
  static MeshData Box(const glm::vec3& size);
  static MeshData Cylinder(float radius, float height, int segments = 12);
  static MeshData Sphere(float radius, int segments = 12, int rings = 8);
  // Total height includes both end caps (as a capsule collider of the same size).
  static MeshData Capsule(float radius, float height, int segments = 12, int capRings = 3);
  // Pointed at +y, on a flat base.
  static MeshData Cone(float radius, float height, int segments = 12);
  // Horizontal plane facing +y.
  static MeshData Plane(float width, float depth);
  // The mesh a Renderable of `shape` is drawn with, scaled by its size: it fills the
  // box from -0.5 to 0.5 on every axis (the plane is flat in y).
  static MeshData UnitShape(Shape shape);

  // Appends one flat triangle; the winding decides the normal.
  static void AddTriangle(MeshData& mesh, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
  // Appends a flat quad a-b-c-d (in winding order) as two triangles.
  static void AddQuad(MeshData& mesh, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d);
};

}  // namespace vq
