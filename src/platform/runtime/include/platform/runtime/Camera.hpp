#pragma once
// A scene camera: the object's pose with a field of view and clip planes. The main
// camera is what the window draws and what screen points are measured against; it
// works the same without a window (the viewport then stays at its default size).
#include "platform/math/CameraProjection.hpp"
#include "platform/runtime/Component.hpp"

namespace vq {

class Camera : public Component {
 public:
  float fieldOfView = 50.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 500.0f;
  bool isMain = true;

  // Set by the window each frame; headless devices keep the default.
  static glm::vec2& ViewportSize(Device& device);

  CameraProjection Projection() const;
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const { return Projection().WorldToScreenPoint(world); }
  Ray ScreenPointToRay(const glm::vec2& screen) const { return Projection().ScreenPointToRay(screen); }

  // The main camera's projection as last drawn: world-space canvases map onto the
  // screen with it. Lives as long as the device.
  static CameraProjection& DrawnProjection(Device& device);

  // The first enabled main camera of the device, or nullptr.
  static Camera* Main(Device& device);
};

}  // namespace vq
