#pragma once
// Everything a ParticleSystem is made with, each member at the engine's default: fill
// in what differs and create the effect with it,
//   object.AddComponent<vq::ParticleSystem>(kDust);
// The effect keeps its def as `settings`, which may be changed while it plays.
#include <glm/glm.hpp>

namespace vq {

struct ParticleSystemDef {
  float emissionRate = 20.0f;  // particles per second while playing
  int burstCount = 0;          // particles emitted at once by Play()
  float lifetime = 0.6f;
  float startSpeed = 1.0f;
  float startSize = 0.3f;
  float endSize = 0.0f;                   // size at the end of a particle's life
  float spread = 0.5f;                    // random sideways share of the start velocity
  glm::vec3 direction{0.0f, 1.0f, 0.0f};  // local emission direction
  glm::vec3 gravity{0.0f, 0.0f, 0.0f};
  glm::vec4 color{1.0f};
  int maxParticles = 64;
  bool loop = true;       // keeps emitting until stopped
  float duration = 1.0f;  // emission time of a non-looping effect
  bool playOnAwake = false;
};

}  // namespace vq
