#pragma once
// Depth texture rendered from the directional light, sampled with hardware depth
// comparison for hard shadows.
#include <glm/glm.hpp>
#include <span>

#include "platform/math/CameraProjection.hpp"
#include "platform/render/RenderTypes.hpp"

namespace vq {

class ShadowMap {
 public:
  ShadowMap() = default;
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  bool Create(int size);
  // Binds the depth target, clears it and sets the viewport.
  void BeginPass() const;
  // The same, starting from a copy of `kept`'s depth (same size) instead of a clear.
  void BeginPassFrom(const ShadowMap& kept) const;
  unsigned DepthTexture() const { return depthTexture_; }
  int Size() const { return size_; }

  // Orthographic light view covering a square of the settings' radius ahead of
  // the camera, snapped to whole texels so shadows don't shimmer as it moves.
  static glm::mat4 LightViewProjection(const DirectionalLight& light, const ShadowSettings& settings,
                                       const CameraProjection& camera, int mapSize);
  // The same for several views at once: the square grows to hold every camera's
  // square, so one shadow map serves a whole split screen.
  static glm::mat4 LightViewProjection(const DirectionalLight& light, const ShadowSettings& settings,
                                       std::span<const CameraProjection> cameras, int mapSize);
  // A fixed light view over the world box from `low` to `high` (a kept map's).
  static glm::mat4 LightViewProjectionOver(const DirectionalLight& light, glm::vec3 low, glm::vec3 high);

 private:
  unsigned framebuffer_ = 0;
  unsigned depthTexture_ = 0;
  int size_ = 0;
};

}  // namespace vq
