/*
 * Gathers a camera's transform and lens settings into a projection, with the viewport size and a
 * drawn projection stored per device, so all its cameras share them.
 */
#include "platform/runtime/Camera.hpp"

#include "platform/runtime/Device.hpp"

namespace vq {

namespace {
struct Viewport {
  glm::vec2 size{1280.0f, 720.0f};
};
struct Drawn {
  CameraProjection projection;
};
}  // namespace

glm::vec2& Camera::ViewportSize(Device& device) { return device.Get<Viewport>().size; }

CameraProjection& Camera::DrawnProjection(Device& device) { return device.Get<Drawn>().projection; }

CameraProjection Camera::Projection() const {
  CameraProjection p;
  p.position = transform().position();
  p.rotation = transform().rotation();
  p.verticalFovDegrees = fieldOfView;
  p.nearPlane = nearClip;
  p.farPlane = farClip;
  p.viewportSize = ViewportSize(device());
  return p;
}

Camera* Camera::Main(Device& device) {
  Camera* found = nullptr;
  device.VisitComponents<Camera>([&](Camera& c) {
    // The visitor returns false after the first match; a disabled or inactive main camera is
    // passed over, so the result may be null.
    if (c.isMain && c.isActiveAndEnabled()) found = &c;
    return found == nullptr;
  });
  return found;
}

}  // namespace vq
