#pragma once
// A bullet: a plain local object on every device, never networked. Each physics step
// it is pushed along `direction` under a speed cap; at its first collision it ends:
// it turns invisible and stops colliding, lingers while its firing sound, its hit
// spark and (for a special bullet) its impact sound play, then goes. Only the bullets
// of this device's own vehicle report the enemies they hit to the host. Every device
// shows every strike: the enemy flashes, the spark flies back off what was hit, and
// this device's own hits on enemies show their damage. A bullet that leaves the
// arena's box, or flies longer than its lifetime, ends the same way but quietly: no
// spark, no impact sound, no report.
#include <glm/glm.hpp>

#include "platform/audio/SoundSource.hpp"
#include "platform/math/Bounds.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/ParticleSystem.hpp"
#include "platform/runtime/Renderable.hpp"
#include "platform/runtime/Routine.hpp"

namespace velquor {

class Bullet : public vq::Component {
 public:
  // The status a weapon's hit puts on an enemy; it travels as its name.
  enum class BulletEffect { Default, Poison, Ice, PoisonIce };
  static const char* EffectName(BulletEffect effect);

  static constexpr float kPush = 100.0f;  // impulse per second of flight
  static constexpr float kMaxSpeed = 8.0f;

  // Set by the gun when it fires: true for this device's own vehicle's volleys.
  bool isLocalPlayer = false;
  glm::vec3 direction{0.0f};

  // Template settings.
  vq::Ref<vq::Rigidbody> rb;
  vq::Ref<vq::SphereCollider> sphereCollider;
  vq::Ref<vq::Renderable> meshRenderer;
  vq::Ref<vq::SoundSource> shootSound;  // starts with the bullet
  vq::Ref<vq::Renderable> trail;        // an ordinary bullet's trail
  vq::Ref<vq::ParticleSystem> hitSpark;
  vq::Ref<vq::ParticleSystem> trailParticle;  // a special bullet's trail
  vq::Ref<vq::SoundSource> hitSound;          // a special bullet's impact; may be absent
  BulletEffect bulletEffect = BulletEffect::Default;
  float damage = 0.0f;
  bool specialBullet = false;
  // How long it may fly (seconds of game time) and the box it may fly in; past
  // either it ends. The lifetime lets a bullet cross the whole arena at full speed.
  float lifespan = 0.0f;
  vq::Bounds arenaBox;

  // Bullets of `device` still flying (not yet ended).
  static int InFlight(const vq::Device& device);

  bool ended() const { return ended_; }
  float flightTime() const { return flightTime_; }

  void FixedUpdate() override;
  void OnCollisionEnter(const vq::Collision& collision) override;

 private:
  void End();
  // The end of the flight: `hit` plays the hit spark and the impact sound.
  vq::Routine Destroy(bool hit);
  void ShowImpact(const vq::Collision& collision, bool enemy);
  bool ended_ = false;
  float flightTime_ = 0.0f;
};

}  // namespace velquor
