/*
 * Fixes the order in which a frame is drawn: shadows, clear, lit meshes, particles, then the
 * canvas on top. Render does this for a single camera. For several views, BeginViews runs once to
 * draw shared shadows and clear the window, then RenderView runs for each rectangle. Initialise
 * must have succeeded before either path.
 */
#include "platform/render/Renderer.hpp"

#include <epoxy/gl.h>

#include "platform/render/ShadowMap.hpp"

namespace vq {

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

bool Renderer::Initialise(const RendererConfig& config, std::string& error) {
  // canvas_ is given a raw pointer to this library below, so it has to be created first; ownership
  // stays here.
  fonts_ = std::make_unique<FontLibrary>(config.fontPath);
  // BeginViews fits the light matrix with this value, so it must match the size given to meshes_.
  shadows_.mapSize = config.shadowMapSize;
  if (!meshes_.Initialise(config.shadowMapSize)) {
    error = "mesh shaders failed to build";
    return false;
  }
  if (!particles_.Initialise()) {
    error = "particle shader failed to build";
    return false;
  }
  if (!canvas_.Initialise(fonts_.get())) {
    error = "canvas shader failed to build";
    return false;
  }
  return true;
}

void Renderer::Render(const CameraProjection& camera, glm::ivec2 viewport) {
  stats_ = RenderStats{};
  meshes_.DrawShadows(camera, light_, shadows_, stats_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, viewport.x, viewport.y);
  // With depth writes off, glClear would leave the old depth values in place.
  glDepthMask(GL_TRUE);
  glClearColor(clearColour_.r, clearColour_.g, clearColour_.b, clearColour_.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Meshes go first to lay down the depth that particles are tested against.
  meshes_.DrawLit(camera, light_, shadows_, stats_);
  particles_.Draw(camera, stats_);
  canvas_.Draw(viewport, stats_);
}

void Renderer::BeginViews(std::span<const CameraProjection> cameras, glm::ivec2 window, const glm::vec4& border) {
  stats_ = RenderStats{};
  // One light matrix is derived from all the cameras, so a single shadow pass serves each view.
  meshes_.DrawSharedShadows(ShadowMap::LightViewProjection(light_, shadows_, cameras, shadows_.mapSize), light_,
                            shadows_, stats_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, window.x, window.y);
  glDepthMask(GL_TRUE);
  glClearColor(border.r, border.g, border.b, border.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::RenderView(const CameraProjection& camera, const ViewRect& rect) {
  glViewport(rect.origin.x, rect.origin.y, rect.size.x, rect.size.y);
  glScissor(rect.origin.x, rect.origin.y, rect.size.x, rect.size.y);
  // glClear ignores the viewport but obeys the scissor; without it, clearing one view would wipe
  // its neighbours and the border.
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(clearColour_.r, clearColour_.g, clearColour_.b, clearColour_.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  meshes_.DrawViewLit(camera, light_, shadows_, stats_);
  particles_.Draw(camera, stats_);
  // The count from earlier views is set aside and added back, giving a window total when Draw
  // assigns the field: 5 calls, then 3, make 8.
  const int canvasCalls = stats_.canvasDrawCalls;
  canvas_.Draw(rect.size, stats_);
  stats_.canvasDrawCalls += canvasCalls;
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace vq
