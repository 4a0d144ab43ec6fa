/*
 * Simulates particles on the CPU and rests its own Update while there is nothing to move. Play and
 * Emit wake it; Update ages, moves and removes particles, then emits new ones while playing. Stop
 * or the end of the duration only ends this emission, so live particles finish before the
 * component rests.
 */
#include "platform/runtime/ParticleSystem.hpp"

#include <algorithm>

#include "platform/runtime/Device.hpp"

namespace vq {

void ParticleSystem::Awake() {
  particles_.reserve(static_cast<std::size_t>(std::max(settings.maxParticles, 1)));
  if (settings.playOnAwake) Play();
  RestWhenIdle();
}

// Most of a match's systems wait for a hit or a death with nothing to move: an idle
// one rests its Update (which would return at once) until Play or Emit wakes it.
void ParticleSystem::RestWhenIdle() { RestFrameCallback(kUpdate, particles_.empty() && !playing_); }

void ParticleSystem::Play() {
  RestFrameCallback(kUpdate, false);
  playing_ = true;
  playTime_ = 0.0f;
  if (settings.burstCount > 0) Emit(settings.burstCount);
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;  // most frames of a steady emitter: nothing to place
  RestFrameCallback(kUpdate, false);
  Random& random = device().random();
  const glm::vec3 origin = transform().position();
  const glm::vec3 dir = transform().TransformDirection(settings.direction);
  for (int i = 0; i < count; ++i) {
    // At the cap the rest of the request is dropped, not postponed to a later frame.
    if (particles_.size() >= static_cast<std::size_t>(settings.maxParticles)) break;
    const glm::vec3 jitter(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
    particles_.push_back(Particle{origin, (dir + jitter * settings.spread) * settings.startSpeed, 0.0f,
                                  settings.lifetime, settings.startSize, settings.color});
  }
}

void ParticleSystem::Update() {
  if (particles_.empty() && !playing_) {
    RestWhenIdle();
    return;
  }
  const float dt = device().clock().deltaTime();
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += settings.gravity * dt;
    p.position += p.velocity * dt;
    // A lifetime of zero or less counts as fully aged, which avoids dividing by zero; at age 1 of
    // lifetime 4, t is 0.25, so alpha is 75% of its setting.
    const float t = p.lifetime > 0.0f ? std::min(p.age / p.lifetime, 1.0f) : 1.0f;
    p.size = settings.startSize + (settings.endSize - settings.startSize) * t;
    p.color.a = settings.color.a * (1.0f - t);
  }
  particles_.erase(
      std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
      particles_.end());
  if (!playing_) {
    RestWhenIdle();
    return;
  }
  playTime_ += dt;
  if (!settings.loop && playTime_ >= settings.duration) {
    playing_ = false;
    RestWhenIdle();
    return;
  }
  // The fraction carries over between frames: a rate of 10 at dt 0.25 adds 2.5, so two particles
  // are emitted and 0.5 stays for the next frame.
  emitDebt_ += settings.emissionRate * dt;
  const int whole = static_cast<int>(emitDebt_);
  emitDebt_ -= static_cast<float>(whole);
  Emit(whole);
}

}  // namespace vq
