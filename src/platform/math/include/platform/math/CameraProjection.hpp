#pragma once
// Camera maths with no window: view and projection matrices, world point to screen
// pixel and screen pixel to world ray. Used by the renderer and, headless, by physics
// to cast a ray from a pointer position.
//
// World convention: left-handed, +x right, +y up, +z forward. The camera looks along
// its local +z; with no rotation, world +x shows on the right of the screen.
// Screen points are pixels with the origin at the bottom-left corner (x right, y up)
// and z = distance in front of the camera along its forward axis (negative behind).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace vq {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length

  glm::vec3 PointAt(float distance) const { return origin + direction * distance; }
};

// The ray through a screen pixel (bottom-left origin) for any view-projection matrix
// (OpenGL clip depth -1..1) and viewport size: from the near plane, unit direction.
Ray UnprojectScreenPoint(const glm::mat4& viewProjection, const glm::vec2& viewportSize, const glm::vec2& screen);

class CameraProjection {
 public:
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float verticalFovDegrees = 60.0f;
  float nearPlane = 0.3f;
  float farPlane = 1000.0f;
  glm::vec2 viewportSize{1280.0f, 720.0f};  // pixels

  // Points the camera from `eye` at `target` with world up +y.
  void LookAt(const glm::vec3& eye, const glm::vec3& target);

  glm::vec3 Forward() const;
  glm::vec3 Right() const;
  glm::vec3 Up() const;
  float AspectRatio() const;

  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;
  glm::mat4 ViewProjectionMatrix() const;

  // x, y in pixels (bottom-left origin); z = depth in front of the camera.
  // Points behind the camera still get a (mirrored) x, y; check z before use.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;

  // Ray from the near plane through the given pixel (bottom-left origin).
  Ray ScreenPointToRay(const glm::vec2& screen) const;
};

}  // namespace vq
