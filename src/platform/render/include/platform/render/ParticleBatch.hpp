#pragma once
// Camera-facing particles for this frame: fill with Add(), drawn instanced as soft
// round quads after the opaque scene, blended, without writing depth.
#include <vector>

#include "platform/math/CameraProjection.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/render/ShaderProgram.hpp"

namespace vq {

class ParticleBatch {
 public:
  ParticleBatch() = default;
  ~ParticleBatch();
  ParticleBatch(const ParticleBatch&) = delete;
  ParticleBatch& operator=(const ParticleBatch&) = delete;

  bool Initialise();
  void Add(const Particle& particle) { particles_.push_back(particle); }
  void Add(const glm::vec3& position, float size, const glm::vec4& colour) {
    particles_.push_back({position, size, colour});
  }
  std::size_t Count() const { return particles_.size(); }

  // Draws and clears this frame's particles.
  void Draw(const CameraProjection& camera, RenderStats& stats);

 private:
  std::vector<Particle> particles_;
  ShaderProgram program_;
  unsigned vertexArray_ = 0;
  unsigned cornerBuffer_ = 0;
  unsigned instanceBuffer_ = 0;
  std::size_t capacity_ = 0;
  int viewProjection_ = -1, cameraRight_ = -1, cameraUp_ = -1;
};

}  // namespace vq
