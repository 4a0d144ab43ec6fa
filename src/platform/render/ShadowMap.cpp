/*
 * Keeps a depth texture that is drawn into from a directional light's point of view, and builds
 * the matrices for that drawing. Create must succeed before either pass method is used: BeginPass
 * starts from an empty map, BeginPassFrom from a copy of another map's depth. Both leave this
 * map's framebuffer and viewport set, so the caller has to restore its own afterwards. The matrix
 * functions use no GL state; one fits a given box, the others follow the cameras.
 */
#include "platform/render/ShadowMap.hpp"

#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace vq {

// The GL context that made these objects must still be current here. A zero name means Create
// never made that object.
ShadowMap::~ShadowMap() {
  if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
  if (depthTexture_ != 0) glDeleteTextures(1, &depthTexture_);
}

bool ShadowMap::Create(int size) {
  // Requests below 64, zero and negatives included, become 64.
  size_ = size < 64 ? 64 : size;
  glGenTextures(1, &depthTexture_);
  glBindTexture(GL_TEXTURE_2D, depthTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size_, size_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Nearest filtering with comparison: one lit-or-not answer per texel (hard edges).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Lookups return the outcome of the comparison, so a shader has to read this texture through a
  // shadow sampler. With 0.40 stored, a reference depth of 0.39 counts as lit and 0.41 as
  // shadowed.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);

  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture_, 0);
  // There is no colour attachment, so leaving the default draw and read buffers selected would
  // make the framebuffer incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) spdlog::error("shadow map framebuffer incomplete; shadows will not be drawn");
  return complete;
}

void ShadowMap::BeginPass() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, size_, size_);
  // glClear obeys the depth mask, so depth writes must be enabled by now.
  glClear(GL_DEPTH_BUFFER_BIT);
}

namespace {

// The point ahead of the camera that its shadowed square is centred on, on the ground.
glm::vec3 ShadowFocus(const ShadowSettings& settings, const CameraProjection& camera) {
  glm::vec3 forward = camera.Forward();
  forward.y = 0.0f;
  // A camera looking almost straight up or down has no usable heading; its tiny leftover vector is
  // kept as it is, which puts the focus practically beneath the camera.
  if (glm::dot(forward, forward) > 1e-6f) forward = glm::normalize(forward);
  glm::vec3 focus = camera.position + forward * settings.focusDistance;
  focus.y = 0.0f;
  return focus;
}

}  // namespace

void ShadowMap::BeginPassFrom(const ShadowMap& kept) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, kept.framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
  // The copy stands in for the clear. Depth blits need GL_NEAREST and equal depth formats, which
  // holds because Create gives each map the same one.
  glBlitFramebuffer(0, 0, kept.size_, kept.size_, 0, 0, size_, size_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, size_, size_);
}

// For a light pointing straight down and a box from (0,0,0) to (10,4,10), light-space x is 0..10,
// y is 0..10 and z is -4..0. The projection then spans -1..11 in x and y, and -14..10 in depth.
glm::mat4 ShadowMap::LightViewProjectionOver(const DirectionalLight& light, glm::vec3 low, glm::vec3 high) {
  glm::vec3 direction = light.direction;
  if (glm::dot(direction, direction) < 1e-8f) direction = glm::vec3(0.0f, -1.0f, 0.0f);
  direction = glm::normalize(direction);
  // lookAtLH needs an up vector that is not parallel to the direction, so a nearly vertical light
  // uses +z.
  const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
  // The box's corners in light space (+z along the light) bound the projection.
  const glm::mat4 rotation = glm::lookAtLH(glm::vec3(0.0f), direction, up);
  glm::vec3 near(0.0f), far(0.0f);
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z);
    const glm::vec3 seen(rotation * glm::vec4(corner, 1.0f));
    // The first corner seeds both bounds; starting from zero would drag the origin into the box.
    near = i == 0 ? seen : glm::min(near, seen);
    far = i == 0 ? seen : glm::max(far, seen);
  }
  constexpr float kMargin = 1.0f;
  const glm::mat4 projection = glm::orthoLH_NO(near.x - kMargin, far.x + kMargin, near.y - kMargin, far.y + kMargin,
                                               near.z - 10.0f, far.z + 10.0f);
  return projection * rotation;
}

glm::mat4 ShadowMap::LightViewProjection(const DirectionalLight& light, const ShadowSettings& settings,
                                         const CameraProjection& camera, int mapSize) {
  return LightViewProjection(light, settings, std::span<const CameraProjection>(&camera, 1), mapSize);
}

glm::mat4 ShadowMap::LightViewProjection(const DirectionalLight& light, const ShadowSettings& settings,
                                         std::span<const CameraProjection> cameras, int mapSize) {
  glm::vec3 direction = light.direction;
  if (glm::dot(direction, direction) < 1e-8f) direction = glm::vec3(0.0f, -1.0f, 0.0f);
  direction = glm::normalize(direction);
  const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
  const float viewRadius = settings.radius > 0.1f ? settings.radius : 0.1f;
  const glm::mat4 rotationOnly = glm::lookAtLH(glm::vec3(0.0f), direction, up);

  // Every view's square in light space; the map covers the square around all of them.
  glm::vec2 low(0.0f), high(0.0f);
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    const glm::vec2 at(rotationOnly * glm::vec4(ShadowFocus(settings, cameras[i]), 1.0f));
    low = i == 0 ? at : glm::min(low, at);
    high = i == 0 ? at : glm::max(high, at);
  }
  const glm::vec2 centre = 0.5f * (low + high);
  // Two focus points 30 apart along one light-space axis, with a view radius of 20, give 20 + 15 =
  // 35.
  const float radius = viewRadius + 0.5f * std::max(high.x - low.x, high.y - low.y);
  const float centreDepth =
      cameras.empty() ? 0.0f : (rotationOnly * glm::vec4(ShadowFocus(settings, cameras[0]), 1.0f)).z;

  // Snap the centre to the texel grid in light space, so shadows don't shimmer.
  glm::vec4 lightFocus(centre, centreDepth, 1.0f);
  // A radius of 32 on a 1024 map gives texels of 0.0625, so x = 10.1 snaps to 10.0625. mapSize has
  // to be the real size of the map, or the steps won't match its texels.
  const float texel = 2.0f * radius / static_cast<float>(mapSize > 0 ? mapSize : 1);
  lightFocus.x = std::floor(lightFocus.x / texel) * texel;
  lightFocus.y = std::floor(lightFocus.y / texel) * texel;
  const glm::vec3 focus = glm::vec3(glm::inverse(rotationOnly) * lightFocus);

  const float depthReach = radius * 2.0f + 60.0f;  // tall objects outside the square still cast in
  const glm::mat4 view = glm::lookAtLH(focus - direction * depthReach, focus, up);
  const glm::mat4 projection = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.1f, depthReach * 2.0f);
  return projection * view;
}

}  // namespace vq
