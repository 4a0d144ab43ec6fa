#include "PowerUpTemplates.hpp"

#include "platform/audio/SoundSource.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/ParticleSystem.hpp"
#include "platform/runtime/Renderable.hpp"
#include "powerups/PowerUpSpawner.hpp"
#include "powerups/PowerUps.hpp"
#include "scenes/ArenaLayout.hpp"
#include "scenes/PowerUpLayout.hpp"

namespace velquor {

namespace {

using namespace powerup;

vq::Renderable& Look(vq::GameObject& parent, const char* name, vq::Shape shape, glm::vec3 size, glm::vec3 position,
                     glm::vec4 colour) {
  vq::GameObject& o = parent.device().CreateObject(name, &parent);
  o.transform().SetLocalPosition(position);
  auto& look = o.AddComponent<vq::Renderable>(shape, size, "pickup", colour);
  look.emissive = glm::vec3(colour) * 0.35f;
  return look;
}

void BuildPickup(vq::GameObject& root, const PickupSpec& spec) {
  root.SetLayer(arena::kLayerTrigger);
  root.AddComponent<vq::NetworkIdentity>();
  auto& zone = root.AddComponent<vq::BoxCollider>(kZoneSize);
  zone.SetTrigger(true);

  // The body in the kind's colour with a band of its accent colour around it.
  vq::Renderable& body = Look(root, "Item", spec.shape, kItemSize, glm::vec3(0.0f), spec.colour);
  vq::Renderable& band = Look(root, "Band", vq::Shape::Cylinder, kBandSize, glm::vec3(0.0f), spec.accent);
  band.castShadows = false;
  vq::GameObject& mark = root.device().CreateObject("MapIndicator", &root);
  mark.transform().SetLocalPosition({0.0f, kMapMarkHeight, 0.0f});
  mark.AddComponent<vq::Renderable>(vq::Shape::Cylinder, kMapMarkSize, "minimap_mark", spec.colour).castShadows = false;

  auto& sound = root.AddComponent<vq::SoundSource>();
  sound.clip = spec.sound;
  sound.volume = kSoundVolume;

  auto& pickup = root.AddComponent<PowerUps>();
  pickup.powerUpType = static_cast<PowerUps::PowerUpType>(spec.powerUpType);
  pickup.lifetime = kLifetime;
  pickup.rotateSpeed = kRotateSpeed;
  pickup.crossClientSound = spec.crossClientSound;
  pickup.boxCollider = zone;
  pickup.colorMesh = body;
  pickup.textureMesh = band;
  pickup.mapIndicator = mark;
  pickup.audioSource = sound;
  pickup.bombParticle = spec.bombParticle;
}

vq::ParticleSystemDef Burst(glm::vec4 colour, int count, float speed, float size, float lifetime) {
  vq::ParticleSystemDef s;
  s.loop = false;
  s.playOnAwake = true;
  s.emissionRate = 0.0f;
  s.burstCount = count;
  s.maxParticles = count;
  s.duration = lifetime;
  s.lifetime = lifetime;
  s.startSpeed = speed;
  s.startSize = size;
  s.spread = 1.0f;
  s.color = colour;
  return s;
}

// A fast burst of sparks in the bomb's colour over a slower cloud of smoke; the effect
// removes itself once both are over.
void BuildExplosion(vq::GameObject& root, const ExplosionSpec& spec) {
  vq::Device& device = root.device();
  auto& blast =
      device.CreateObject("Blast", &root)
          .AddComponent<vq::ParticleSystem>(Burst(spec.colour, kBlastBurst, kBlastSpeed, kBlastSize, kBlastLifetime));
  blast.settings.endSize = kBlastSize * 0.2f;
  vq::ParticleSystemDef smoke = Burst(spec.smoke, kSmokeBurst, kSmokeSpeed, kSmokeSize, kSmokeLifetime);
  smoke.endSize = kSmokeSize * 2.0f;
  smoke.gravity = {0.0f, 0.8f, 0.0f};
  device.CreateObject("Smoke", &root).AddComponent<vq::ParticleSystem>(smoke);
  device.Destroy(root, kExplosionSeconds);
}

}  // namespace

void RegisterPowerUpTemplates(vq::Device& device) {
  auto add = [&device](const PickupSpec& spec) {
    device.templates().Register(spec.templateName, [&spec](vq::GameObject& root) { BuildPickup(root, spec); });
  };
  add(kShotgun);
  for (const PickupSpec& spec : kWeapons) add(spec);
  for (const PickupSpec& spec : kPowerUps) add(spec);
  for (const ExplosionSpec& spec : kExplosions)
    device.templates().Register(spec.templateName, [&spec](vq::GameObject& root) { BuildExplosion(root, spec); });
}

void ConfigurePowerUpSpawner(PowerUpSpawner& spawner) {
  for (const PickupSpec& spec : kPowerUps) spawner.powerUpsPrefab.emplace_back(spec.templateName);
  for (const PickupSpec& spec : kWeapons) spawner.weaponsPrefab.emplace_back(spec.templateName);
  spawner.probabilities.assign(kProbabilities.begin(), kProbabilities.end());
  spawner.offset = kOffset;
}

}  // namespace velquor
