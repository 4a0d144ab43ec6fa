#pragma once
// A particle effect (dust, sparks, trails, bursts): emission and simulation only; the
// renderer draws the live particles as billboards. Play/Stop/isPlaying behave the
// same with or without a window. Made from a ParticleSystemDef (ParticleSystemDef.hpp).
#include <glm/glm.hpp>

#include <vector>

#include "platform/runtime/Component.hpp"
#include "platform/runtime/ParticleSystemDef.hpp"

namespace vq {

class ParticleSystem : public Component {
 public:
  struct Particle {
    glm::vec3 position;
    glm::vec3 velocity;
    float age;
    float lifetime;
    float size;
    glm::vec4 color;
  };

  explicit ParticleSystem(const ParticleSystemDef& def = {}) : settings(def) {}

  ParticleSystemDef settings;

  void Play();
  // Stops emitting; particles already out live out their lives.
  void Stop();
  bool isPlaying() const { return playing_; }
  void Emit(int count);
  using ParticleList = std::vector<Particle, PoolAllocator<Particle>>;
  const ParticleList& particles() const { return particles_; }

  void Awake() override;
  void Update() override;

 private:
  void RestWhenIdle();

  ParticleList particles_;
  bool playing_ = false;
  float playTime_ = 0.0f;
  float emitDebt_ = 0.0f;
};

}  // namespace vq
