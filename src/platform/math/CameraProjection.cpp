/*
 * Converts between world space and screen pixels for a left-handed perspective camera that looks
 * along its local +z. LookAt sets position and rotation, from which the view matrix is built anew
 * on each call. WorldToScreenPoint applies the combined matrix, and ScreenPointToRay inverts it.
 */
#include "platform/math/CameraProjection.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace vq {

void CameraProjection::LookAt(const glm::vec3& eye, const glm::vec3& target) {
  position = eye;
  glm::vec3 forward = target - eye;
  // With the target within about 1e-6 of the eye there is no direction to face, so the old
  // rotation stays.
  if (glm::dot(forward, forward) < 1e-12f) return;
  forward = glm::normalize(forward);
  glm::vec3 up{0.0f, 1.0f, 0.0f};
  // Looking almost straight up or down, the cross product with +y would be close to zero; +z takes
  // its place. Facing (0, -1, 0) then gives right = (1, 0, 0).
  if (std::abs(glm::dot(forward, up)) > 0.9999f) up = glm::vec3(0.0f, 0.0f, 1.0f);
  // Left-handed basis: right = up x forward, so +z forward gives +x right.
  const glm::vec3 right = glm::normalize(glm::cross(up, forward));
  const glm::vec3 trueUp = glm::cross(forward, right);
  rotation = glm::quat_cast(glm::mat3(right, trueUp, forward));
}

glm::vec3 CameraProjection::Forward() const { return rotation * glm::vec3(0.0f, 0.0f, 1.0f); }
glm::vec3 CameraProjection::Right() const { return rotation * glm::vec3(1.0f, 0.0f, 0.0f); }
glm::vec3 CameraProjection::Up() const { return rotation * glm::vec3(0.0f, 1.0f, 0.0f); }

float CameraProjection::AspectRatio() const { return viewportSize.y > 0.0f ? viewportSize.x / viewportSize.y : 1.0f; }

glm::mat4 CameraProjection::ViewMatrix() const { return glm::lookAtLH(position, position + Forward(), Up()); }

glm::mat4 CameraProjection::ProjectionMatrix() const {
  // The NO variant maps depth to -1..1, which the unprojection below counts on for its near and
  // far points.
  return glm::perspectiveLH_NO(glm::radians(verticalFovDegrees), AspectRatio(), nearPlane, farPlane);
}

glm::mat4 CameraProjection::ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

glm::vec3 CameraProjection::WorldToScreenPoint(const glm::vec3& world) const {
  const float depth = glm::dot(world - position, Forward());
  const glm::vec4 clip = ViewProjectionMatrix() * glm::vec4(world, 1.0f);
  // clip.w equals the depth for this projection; avoid dividing by zero on the camera plane.
  const float w = std::abs(clip.w) < 1e-6f ? (clip.w < 0.0f ? -1e-6f : 1e-6f) : clip.w;
  const glm::vec2 ndc{clip.x / w, clip.y / w};
  // The origin is the bottom left corner: in an 800x600 view, ndc (0, 0) becomes (400, 300). A
  // negative z marks a point behind the camera, whose x and y come out mirrored.
  return {(ndc.x * 0.5f + 0.5f) * viewportSize.x, (ndc.y * 0.5f + 0.5f) * viewportSize.y, depth};
}

Ray CameraProjection::ScreenPointToRay(const glm::vec2& screen) const {
  return UnprojectScreenPoint(ViewProjectionMatrix(), viewportSize, screen);
}

Ray UnprojectScreenPoint(const glm::mat4& viewProjection, const glm::vec2& viewportSize, const glm::vec2& screen) {
  // Avoids a division by zero while the view has no size.
  const glm::vec2 size = glm::max(viewportSize, glm::vec2(1.0f));
  const glm::vec2 ndc = screen / size * 2.0f - 1.0f;
  const glm::mat4 inverse = glm::inverse(viewProjection);
  glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  Ray ray;
  // The ray starts on the near plane, not at the camera's position.
  ray.origin = glm::vec3(nearPoint);
  ray.direction = glm::normalize(glm::vec3(farPoint - nearPoint));
  return ray;
}

}  // namespace vq
