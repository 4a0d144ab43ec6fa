/*
 * Turns a row of `kHits` into what a bullet does on impact, in two forms. WeaponHitOf returns
 * plain values for a template name, and AddBulletHitParts writes the same damage and effect onto
 * the template's Bullet and adds its visual and sound children. Both go through one table and one
 * effect conversion, so the two forms agree. The Bullet must already be on the root when the parts
 * are added.
 */
#include "BulletHitParts.hpp"

#include <cstring>

#include "platform/runtime/Device.hpp"
#include "scenes/BulletHitLayout.hpp"
#include "scenes/GunLayout.hpp"
#include "vehicle/Bullet.hpp"

namespace velquor {

namespace {

using namespace bullet_hit;

Bullet::BulletEffect ToBulletEffect(Effect effect) {
  switch (effect) {
    case Effect::Poison:
      return Bullet::BulletEffect::Poison;
    case Effect::Ice:
      return Bullet::BulletEffect::Ice;
    case Effect::PoisonIce:
      return Bullet::BulletEffect::PoisonIce;
    case Effect::Default:
      break;
  }
  return Bullet::BulletEffect::Default;
}

vq::ParticleSystem& Particles(vq::GameObject& root, const char* name, const vq::ParticleSystemDef& settings) {
  vq::GameObject& o = root.device().CreateObject(name, &root);
  auto& fx = o.AddComponent<vq::ParticleSystem>();
  fx.settings = settings;
  return fx;
}

}  // namespace

Shoot::WeaponHit WeaponHitOf(std::string_view templateName) {
  // The first matching row wins here, the last one in AddBulletHitParts, so a template name must
  // appear only once in the table. An unknown name gives a default WeaponHit.
  for (const HitSpec& h : kHits)
    if (templateName == h.templateName)
      // Every bullet template flies for the gun's bullet lifetime (Bullet::lifespan).
      return Shoot::WeaponHit{h.damage, Bullet::EffectName(ToBulletEffect(h.effect)), gun::kBulletLifetime};
  return {};
}

void AddBulletHitParts(vq::GameObject& root, const char* templateName) {
  Bullet* bullet = root.GetComponent<Bullet>();
  const HitSpec* spec = nullptr;
  for (const HitSpec& h : kHits)
    if (std::strcmp(h.templateName, templateName) == 0) spec = &h;
  // Checked before anything is written, so a root without a Bullet or a name without a row is left
  // unchanged.
  if (!bullet || !spec) return;
  bullet->damage = spec->damage;
  bullet->bulletEffect = ToBulletEffect(spec->effect);
  bullet->specialBullet = spec->special;

  vq::ParticleSystemDef spark;
  spark.loop = false;
  // With no steady rate and no loop, the sparks come from the burst alone.
  spark.emissionRate = 0.0f;
  spark.burstCount = kSparkBurst;
  spark.duration = kSparkLifetime;
  spark.lifetime = kSparkLifetime;
  spark.startSpeed = kSparkSpeed;
  spark.startSize = kSparkSize;
  spark.spread = 1.0f;
  spark.color = spec->sparkColour;
  bullet->hitSpark = Particles(root, "HitSpark", spark);

  // Special bullets get a particle trail and an impact sound; the others get one stretched box and
  // no sound of their own here.
  if (spec->special) {
    vq::ParticleSystemDef trail;
    trail.emissionRate = kTrailParticleRate;
    trail.lifetime = 0.3f;
    trail.startSpeed = 0.2f;
    trail.startSize = kSparkSize * 1.5f;
    trail.spread = 0.4f;
    trail.color = spec->sparkColour;
    trail.playOnAwake = true;
    bullet->trailParticle = Particles(root, "TrailParticle", trail);
    auto& impact = root.device().CreateObject("HitSound", &root).AddComponent<vq::SoundSource>();
    impact.clip = kImpactSound;
    impact.volume = kImpactVolume;
    bullet->hitSound = impact;
  } else {
    vq::GameObject& streak = root.device().CreateObject("Trail", &root);
    // The box is centred on its position, so moving it back by half its length puts its front end
    // at the bullet's centre: a length of 2 would span -2 to 0.
    streak.transform().SetLocalPosition({0.0f, 0.0f, -kTrailLength * 0.5f});
    // The multiplication keeps the spark's red, green and blue and halves its alpha, so 1 becomes
    // 0.5.
    auto& look = streak.AddComponent<vq::Renderable>(vq::Shape::Box, glm::vec3(kTrailWidth, kTrailWidth, kTrailLength),
                                                     "bullet_trail", spec->sparkColour * glm::vec4(1, 1, 1, 0.5f));
    look.castShadows = false;
    bullet->trail = look;
  }
}

}  // namespace velquor
