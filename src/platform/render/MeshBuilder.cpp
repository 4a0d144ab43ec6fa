#include "MeshBuilder.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace vq {
namespace {

// Point on a surface of revolution about +y at ring height y with ring radius r.
glm::vec3 RingPoint(float r, float y, int segment, int segments) {
  const float angle = glm::two_pi<float>() * static_cast<float>(segment) / static_cast<float>(segments);
  return {r * std::sin(angle), y, r * std::cos(angle)};
}

// A stack of rings from bottom to top (radius, height) swept around +y. Rings with
// zero radius become poles. Triangles face outwards.
MeshData Revolve(const std::vector<glm::vec2>& profile, int segments) {
  MeshData mesh;
  segments = std::max(segments, 3);
  for (std::size_t ring = 0; ring + 1 < profile.size(); ++ring) {
    const glm::vec2 lower = profile[ring];
    const glm::vec2 upper = profile[ring + 1];
    for (int s = 0; s < segments; ++s) {
      const glm::vec3 a = RingPoint(lower.x, lower.y, s, segments);
      const glm::vec3 b = RingPoint(lower.x, lower.y, s + 1, segments);
      const glm::vec3 c = RingPoint(upper.x, upper.y, s + 1, segments);
      const glm::vec3 d = RingPoint(upper.x, upper.y, s, segments);
      // Increasing angle turns +z towards +x, so a-b-c-d winds outwards. At a
      // pole two corners meet and AddTriangle drops the degenerate half.
      MeshBuilder::AddQuad(mesh, a, b, c, d);
    }
  }
  return mesh;
}

}  // namespace

void MeshBuilder::AddTriangle(MeshData& mesh, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  glm::vec3 normal = glm::cross(b - a, c - a);
  const float length = glm::length(normal);
  if (length < 1e-12f) return;  // degenerate: nothing to draw
  normal /= length;
  const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  mesh.vertices.push_back({a, normal});
  mesh.vertices.push_back({b, normal});
  mesh.vertices.push_back({c, normal});
  mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
}

void MeshBuilder::AddQuad(MeshData& mesh, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                          const glm::vec3& d) {
  AddTriangle(mesh, a, b, c);
  AddTriangle(mesh, a, c, d);
}

MeshData MeshBuilder::Box(const glm::vec3& size) {
  const glm::vec3 h = size * 0.5f;
  MeshData mesh;
  const glm::vec3 p000{-h.x, -h.y, -h.z}, p100{h.x, -h.y, -h.z}, p010{-h.x, h.y, -h.z}, p110{h.x, h.y, -h.z};
  const glm::vec3 p001{-h.x, -h.y, h.z}, p101{h.x, -h.y, h.z}, p011{-h.x, h.y, h.z}, p111{h.x, h.y, h.z};
  AddQuad(mesh, p000, p010, p110, p100);  // -z
  AddQuad(mesh, p101, p111, p011, p001);  // +z
  AddQuad(mesh, p001, p011, p010, p000);  // -x
  AddQuad(mesh, p100, p110, p111, p101);  // +x
  AddQuad(mesh, p010, p011, p111, p110);  // +y
  AddQuad(mesh, p000, p100, p101, p001);  // -y
  return mesh;
}

MeshData MeshBuilder::Cylinder(float radius, float height, int segments) {
  const float h = height * 0.5f;
  return Revolve({{0.0f, -h}, {radius, -h}, {radius, h}, {0.0f, h}}, segments);
}

MeshData MeshBuilder::Sphere(float radius, int segments, int rings) {
  rings = std::max(rings, 2);
  std::vector<glm::vec2> profile;
  for (int i = 0; i <= rings; ++i) {
    const float polar = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
    const float r = (i == 0 || i == rings) ? 0.0f : radius * std::sin(polar);
    profile.push_back({r, -radius * std::cos(polar)});
  }
  return Revolve(profile, segments);
}

namespace {
// Pole to pole: the bottom cap from its pole to the equator, then the top cap.
std::vector<glm::vec2> CapsuleProfile(float radius, float height, int capRings) {
  capRings = std::max(capRings, 1);
  const float halfBody = std::max(height * 0.5f - radius, 0.0f);
  std::vector<glm::vec2> profile;
  for (int i = 0; i <= capRings; ++i) {  // bottom cap, pole to equator
    const float polar = glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(capRings);
    profile.push_back({i == 0 ? 0.0f : radius * std::sin(polar), -halfBody - radius * std::cos(polar)});
  }
  for (int i = 0; i <= capRings; ++i) {  // top cap, equator to pole
    const float polar = glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(capRings);
    profile.push_back({i == capRings ? 0.0f : radius * std::cos(polar), halfBody + radius * std::sin(polar)});
  }
  return profile;
}
}  // namespace

MeshData MeshBuilder::Capsule(float radius, float height, int segments, int capRings) {
  return Revolve(CapsuleProfile(radius, height, capRings), segments);
}

MeshData MeshBuilder::Cone(float radius, float height, int segments) {
  const float h = height * 0.5f;
  return Revolve({{0.0f, -h}, {radius, -h}, {0.0f, h}}, segments);
}

MeshData MeshBuilder::UnitShape(Shape shape) {
  switch (shape) {
    case Shape::Box:
      return Box(glm::vec3(1.0f));
    case Shape::Cylinder:
      return Cylinder(0.5f, 1.0f, 14);
    case Shape::Cone:
      return Cone(0.5f, 1.0f, 12);
    case Shape::Sphere:
      return Sphere(0.5f, 12, 8);
    case Shape::Capsule: {
      // A pill as wide as it is deep and half as wide as it is tall, squashed to the
      // unit's height: each cap takes a quarter of it, however the look is sized.
      std::vector<glm::vec2> profile = CapsuleProfile(0.5f, 2.0f, 3);
      for (glm::vec2& point : profile) point.y *= 0.5f;
      return Revolve(profile, 12);
    }
    case Shape::Plane:
      break;
  }
  return Plane(1.0f, 1.0f);
}

MeshData MeshBuilder::Plane(float width, float depth) {
  const float hx = width * 0.5f;
  const float hz = depth * 0.5f;
  MeshData mesh;
  AddQuad(mesh, {-hx, 0.0f, -hz}, {-hx, 0.0f, hz}, {hx, 0.0f, hz}, {hx, 0.0f, -hz});
  return mesh;
}

}  // namespace vq
