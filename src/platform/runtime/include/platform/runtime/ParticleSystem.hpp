#pragma once
// A particle effect (dust, sparks, trails, bursts): emission and simulation only; the
// renderer draws the live particles as billboards. Play/Stop/isPlaying behave the
// same with or without a window.
#include <glm/glm.hpp>

#include <vector>

#include "platform/runtime/Component.hpp"

namespace vq {

class ParticleSystem : public Component {
 public:
  struct Settings {
    float emissionRate = 20.0f;  // particles per second while playing
    int burstCount = 0;          // particles emitted at once by Play()
    float lifetime = 0.6f;
    float startSpeed = 1.0f;
    float startSize = 0.3f;
    float endSize = 0.0f;  // size at the end of a particle's life
    float spread = 0.5f;   // random sideways share of the start velocity
    glm::vec3 direction{0.0f, 1.0f, 0.0f};  // local emission direction
    glm::vec3 gravity{0.0f, 0.0f, 0.0f};
    glm::vec4 color{1.0f};
    int maxParticles = 64;
    bool loop = true;        // keeps emitting until stopped
    float duration = 1.0f;   // emission time of a non-looping effect
    bool playOnAwake = false;
  };
  struct Particle {
    glm::vec3 position;
    glm::vec3 velocity;
    float age;
    float lifetime;
    float size;
    glm::vec4 color;
  };

  Settings settings;

  void Play();
  // Stops emitting; particles already out live out their lives.
  void Stop();
  bool isPlaying() const { return playing_; }
  void Emit(int count);
  const std::vector<Particle>& particles() const { return particles_; }

  void Awake() override;
  void Update() override;

 private:
  std::vector<Particle> particles_;
  bool playing_ = false;
  float playTime_ = 0.0f;
  float emitDebt_ = 0.0f;
};

}  // namespace vq
