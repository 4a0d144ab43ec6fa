/*
 * Draws queued particles as round, camera-facing sprites with one instanced OpenGL call.
 * Initialise builds the shader and a vertex array that pairs four shared quad corners with one
 * Particle record per instance, and it must succeed before Draw is used. Draw uploads the queue,
 * blends it over what the framebuffer already holds and then empties it, so particles have to be
 * added again for each draw.
 */
#include "platform/render/ParticleBatch.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

namespace vq {
namespace {

// A corner lies at ±0.5 and is multiplied by w, so w is the sprite's full width: size 2 puts the
// corners 1 unit along each camera axis from the centre. vCorner is doubled to run from -1 to 1,
// which puts length 1 on the circle inscribed in the quad.
const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPositionSize;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColour;
void main() {
    vec3 world = aPositionSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aPositionSize.w;
    vCorner = aCorner * 2.0;
    vColour = aColour;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Alpha is full out to radius 0.75 and fades to nothing at 1.0; at 0.875 it is halved. The quad's
// corners, at length 1.41, are discarded.
const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColour;
out vec4 fragColour;
void main() {
    float edge = 1.0 - smoothstep(0.75, 1.0, length(vCorner));
    if (edge <= 0.0) discard;
    fragColour = vec4(vColour.rgb, vColour.a * edge);
}
)";

}  // namespace

// Needs the GL context to be current if Initialise created anything; the zero checks spare an
// unused batch from calling GL.
ParticleBatch::~ParticleBatch() {
  if (vertexArray_ != 0) glDeleteVertexArrays(1, &vertexArray_);
  if (cornerBuffer_ != 0) glDeleteBuffers(1, &cornerBuffer_);
  if (instanceBuffer_ != 0) glDeleteBuffers(1, &instanceBuffer_);
}

bool ParticleBatch::Initialise() {
  if (!program_.Build("particles", kParticleVertex, kParticleFragment)) return false;
  viewProjection_ = program_.Uniform("uViewProjection");
  cameraRight_ = program_.Uniform("uCameraRight");
  cameraUp_ = program_.Uniform("uCameraUp");
  // The corners go round the perimeter, as the four-vertex triangle fan in Draw requires.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glGenVertexArrays(1, &vertexArray_);
  glGenBuffers(1, &cornerBuffer_);
  glGenBuffers(1, &instanceBuffer_);
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  // glVertexAttribPointer records the buffer bound at the time of the call, so this bind must come
  // between attribute 0 and attributes 1 and 2.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  glEnableVertexAttribArray(1);
  // Four floats are read from position onwards: its xyz, then the size that follows it in
  // Particle.
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Particle),
                        reinterpret_cast<const void*>(offsetof(Particle, position)));
  // A divisor of 1 advances the attribute once per instance, so all four corners see the same
  // particle.
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Particle),
                        reinterpret_cast<const void*>(offsetof(Particle, colour)));
  glVertexAttribDivisor(2, 1);
  glBindVertexArray(0);
  particles_.reserve(1024);
  return true;
}

void ParticleBatch::Draw(const CameraProjection& camera, RenderStats& stats) {
  stats.particles = static_cast<int>(particles_.size());
  if (particles_.empty()) return;
  static_assert(offsetof(Particle, size) == offsetof(Particle, position) + sizeof(glm::vec3),
                "position and size are read as one vec4");
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // capacity_ counts particles, not bytes. Outgrowing it with 1500 particles allocates room for
  // 3000, so later growth up to that number reuses the storage.
  if (particles_.size() > capacity_) {
    capacity_ = std::max<std::size_t>(particles_.size() * 2, 1024);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Particle)), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(particles_.size() * sizeof(Particle)), particles_.data());

  glEnable(GL_DEPTH_TEST);
  // Meshes drawn earlier still hide particles through the depth test, but particles leave no depth
  // and so cannot cut holes in one another.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own source factor of ONE so that coverage builds up: 0.5 over 0.5 gives 0.75,
  // where SRC_ALPHA would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.Use();
  program_.Set(viewProjection_, camera.ViewProjectionMatrix());
  program_.Set(cameraRight_, camera.Right());
  program_.Set(cameraUp_, camera.Up());
  glBindVertexArray(vertexArray_);
  glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(particles_.size()));
  glBindVertexArray(0);
  // glClear obeys the depth mask too, so leaving it off would stop a later depth clear.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  particles_.clear();
}

}  // namespace vq
