#include "vehicle/Bullet.hpp"

#include "platform/math/MathHelpers.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor {

void Bullet::FixedUpdate() {
  if (ended_) return;
  const float step = device().clock().fixedDeltaTime();
  // A bullet that touches nothing (it left the arena, or flies where nothing is) still
  // ends, so bullets in flight stay bounded.
  flightTime_ += step;
  if (flightTime_ > lifespan || !arenaBox.Contains(transform().position())) {
    ended_ = true;
    StartRoutine(Destroy(false));
    return;
  }
  vq::Rigidbody* body = rb.get();
  if (!body) return;
  body->AddForce(direction * kPush * step, vq::ForceMode::Impulse);
  body->SetVelocity(vq::ClampLength(body->velocity(), kMaxSpeed));
}

int Bullet::InFlight(const vq::Device& device) {
  int flying = 0;
  device.VisitComponents<Bullet>([&](const Bullet& bullet) {
    if (!bullet.ended()) ++flying;
    return true;
  });
  return flying;
}

const char* Bullet::EffectName(BulletEffect effect) {
  switch (effect) {
    case BulletEffect::Poison:
      return "Poison";
    case BulletEffect::Ice:
      return "Ice";
    case BulletEffect::PoisonIce:
      return "PoisonIce";
    case BulletEffect::Default:
      break;
  }
  return "Default";
}

void Bullet::OnCollisionEnter(const vq::Collision& collision) {
  if (ended_) return;
  ended_ = true;
  // Damage is the shooter's device's call: copies of other vehicles' volleys only end.
  if (isLocalPlayer && collision.CompareTag("Enemy"))
    if (Shoot* gun = Shoot::Instance().get())
      gun->CmdMakeDamage(&collision.gameObject(), damage, vq::NetString(EffectName(bulletEffect)));
  StartRoutine(Destroy(true));
}

vq::Routine Bullet::Destroy(bool hit) {
  if (specialBullet) {
    if (vq::ParticleSystem* particles = trailParticle.get()) particles->Stop();
    if (vq::SoundSource* impact = hitSound.get(); impact && hit) impact->Play();
  } else if (vq::Renderable* streak = trail.get()) {
    streak->SetEnabled(false);
  }
  if (vq::SphereCollider* collider = sphereCollider.get()) collider->SetEnabled(false);
  if (vq::Renderable* look = meshRenderer.get()) look->SetEnabled(false);
  if (vq::Rigidbody* body = rb.get()) {
    body->SetCollisionDetectionMode(vq::CollisionDetectionMode::Discrete);
    body->SetKinematic(true);
  }
  if (vq::ParticleSystem* spark = hitSpark.get(); spark && hit) spark->Play();
  auto playing = [](const auto& ref) { return ref.get() && ref.get()->isPlaying(); };
  while (playing(shootSound) || playing(hitSpark)) co_await vq::NextFrame{};
  while (playing(hitSound)) co_await vq::NextFrame{};
  device().Destroy(gameObject());
}

}  // namespace velquor
