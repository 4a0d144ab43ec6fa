#include "vehicle/Bullet.hpp"

#include "platform/math/MathHelpers.hpp"
#include "platform/physics/Collision.hpp"
#include "core/EnemyTarget.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/DamageNumbers.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor {

void Bullet::FixedUpdate() {
  if (ended_) return;
  const float step = device().clock().fixedDeltaTime();
  // A bullet that touches nothing (it left the arena, or flies where nothing is) still
  // ends, so bullets in flight stay bounded.
  flightTime_ += step;
  if (flightTime_ > lifespan || !arenaBox.Contains(transform().position())) {
    End();
    StartRoutine(Destroy(false));
    return;
  }
  vq::Rigidbody* body = rb.get();
  if (!body) return;
  body->AddForce(direction * kPush * step, vq::ForceMode::Impulse);
  body->SetVelocity(vq::ClampLength(body->velocity(), kMaxSpeed));
}

void Bullet::End() {
  ended_ = true;
  // An ended bullet only waits for its sounds and sparks: its push is over.
  RestFrameCallback(kFixedUpdate, true);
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
  End();
  const bool enemy = collision.CompareTag("Enemy");
  // Damage is the shooter's device's call: copies of other vehicles' volleys only end.
  if (isLocalPlayer && enemy)
    if (Shoot* gun = Shoot::Instance().get())
      gun->CmdMakeDamage(&collision.gameObject(), damage, vq::NetString(EffectName(bulletEffect)));
  ShowImpact(collision, enemy);
  StartRoutine(Destroy(true));
}

void Bullet::ShowImpact(const vq::Collision& collision, bool enemy) {
  // Every device sees every bullet strike: the enemy flashes, and the sparks fly back
  // off whatever was hit (the contact's normal points from it towards the bullet).
  if (enemy)
    if (EnemyTarget* target = collision.gameObject().GetComponent<EnemyTarget>()) target->ShowHit();
  vq::ParticleSystem* spark = hitSpark.get();
  if (spark && collision.contactCount > 0) {
    const glm::vec3 away = collision.contacts[0].normal;
    if (vq::SqrLength(away) > 0.0f)
      spark->settings.direction = glm::inverse(spark->transform().rotation()) * glm::normalize(away);
  }
  // This device's own hits on an enemy show how much they took.
  if (enemy && isLocalPlayer)
    if (DamageNumbers* numbers = DamageNumbers::Instance().get()) {
      const glm::vec3 at = collision.contactCount > 0 ? collision.contacts[0].point : transform().position();
      numbers->ShowDamage(collision.gameObject(), at, damage, spark ? spark->settings.color : glm::vec4(1.0f));
    }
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
