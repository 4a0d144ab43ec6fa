#include "vehicle/Bullet.hpp"

#include "platform/math/MathHelpers.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

void Bullet::FixedUpdate() {
  if (ended_) return;
  vq::Rigidbody* body = rb.get();
  if (!body) return;
  body->AddForce(direction * kPush * device().clock().fixedDeltaTime(), vq::ForceMode::Impulse);
  body->SetVelocity(vq::ClampLength(body->velocity(), kMaxSpeed));
}

void Bullet::OnCollisionEnter(const vq::Collision&) {
  if (ended_) return;
  ended_ = true;
  // Reporting a hit on an enemy to the host (Shoot.CmdMakeDamage) joins here with the
  // enemies; for now every bullet just ends.
  StartRoutine(Destroy());
}

vq::Routine Bullet::Destroy() {
  if (vq::SphereCollider* collider = sphereCollider.get()) collider->SetEnabled(false);
  if (vq::Renderable* look = meshRenderer.get()) look->SetEnabled(false);
  if (vq::Rigidbody* body = rb.get()) {
    body->SetCollisionDetectionMode(vq::CollisionDetectionMode::Discrete);
    body->SetKinematic(true);
  }
  while (const vq::SoundSource* sound = shootSound.get()) {
    if (!sound->isPlaying()) break;
    co_await vq::NextFrame{};
  }
  device().Destroy(gameObject());
}

}  // namespace velquor
