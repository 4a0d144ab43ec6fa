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
                     glm::vec4 colour, float glow = 0.35f, glm::vec3 turnDegrees = glm::vec3(0.0f)) {
  vq::GameObject& o = parent.device().CreateObject(name, &parent);
  o.transform().SetLocalPosition(position);
  o.transform().SetLocalRotation(glm::quat(glm::radians(turnDegrees)));
  auto& look = o.AddComponent<vq::Renderable>(shape, size, "pickup", colour);
  look.emissive = glm::vec3(colour) * glow;
  return look;
}

using vq::Shape;

// The item's main piece (the one that is the pickup's `colorMesh`) under `root`, and the
// rest of its shape under `pieces`.
vq::Renderable& BuildShape(vq::GameObject& root, vq::GameObject& pieces, const PickupSpec& spec) {
  const glm::vec4 c = spec.colour, a = spec.accent;
  auto piece = [&pieces](const char* name, Shape shape, glm::vec3 size, glm::vec3 at, glm::vec4 colour,
                         float glow = 0.2f, glm::vec3 turn = glm::vec3(0.0f)) -> vq::Renderable& {
    vq::Renderable& look = Look(pieces, name, shape, size, at, colour, glow, turn);
    look.castShadows = false;
    return look;
  };
  switch (spec.symbol) {
    case Symbol::Gun: {
      vq::Renderable& body = Look(root, "Item", Shape::Box, {0.8f, 0.34f, 0.34f}, {-0.05f, 0.05f, 0.0f}, c);
      piece("Stripe", Shape::Box, {0.82f, 0.1f, 0.36f}, {-0.05f, 0.15f, 0.0f}, a, kAccentGlow * 0.5f);
      piece("Barrel", Shape::Cylinder, {0.16f, 0.55f, 0.16f}, {0.6f, 0.1f, 0.0f}, kGunMetal, 0.0f, {0, 0, 90});
      piece("Grip", Shape::Box, {0.2f, 0.4f, 0.24f}, {-0.28f, -0.28f, 0.0f}, kGunMetal, 0.0f, {0, 0, -15});
      piece("Muzzle", Shape::Sphere, glm::vec3(0.2f), {0.9f, 0.1f, 0.0f}, a, kAccentGlow);
      return body;
    }
    case Symbol::Cartridges: {
      vq::Renderable& middle = Look(root, "Item", Shape::Cylinder, {0.24f, 0.5f, 0.24f}, {0.0f, -0.04f, 0.0f}, c);
      piece("CaseLeft", Shape::Cylinder, {0.24f, 0.42f, 0.24f}, {-0.3f, -0.08f, 0.0f}, c);
      piece("CaseRight", Shape::Cylinder, {0.24f, 0.42f, 0.24f}, {0.3f, -0.08f, 0.0f}, c);
      piece("Tip", Shape::Cone, {0.24f, 0.26f, 0.24f}, {0.0f, 0.34f, 0.0f}, kCopper);
      piece("TipLeft", Shape::Cone, {0.24f, 0.26f, 0.24f}, {-0.3f, 0.26f, 0.0f}, kCopper);
      piece("TipRight", Shape::Cone, {0.24f, 0.26f, 0.24f}, {0.3f, 0.26f, 0.0f}, kCopper);
      piece("Crate", Shape::Box, {0.95f, 0.14f, 0.42f}, {0.0f, -0.34f, 0.0f}, kCrate, 0.0f);
      return middle;
    }
    case Symbol::Cross: {
      vq::Renderable& box = Look(root, "Item", Shape::Box, glm::vec3(0.55f), glm::vec3(0.0f), c, 0.25f);
      piece("CrossX", Shape::Box, {0.85f, 0.26f, 0.26f}, glm::vec3(0.0f), a, kAccentGlow * 0.4f);
      piece("CrossY", Shape::Box, {0.26f, 0.85f, 0.26f}, glm::vec3(0.0f), a, kAccentGlow * 0.4f);
      piece("CrossZ", Shape::Box, {0.26f, 0.26f, 0.85f}, glm::vec3(0.0f), a, kAccentGlow * 0.4f);
      return box;
    }
    case Symbol::Bomb: {
      vq::Renderable& ball = Look(root, "Item", Shape::Sphere, glm::vec3(0.8f), glm::vec3(0.0f), c);
      piece("Cap", Shape::Cylinder, {0.28f, 0.16f, 0.28f}, {0.0f, 0.42f, 0.0f}, kGunMetal, 0.0f);
      piece("Fuse", Shape::Cylinder, {0.07f, 0.3f, 0.07f}, {0.06f, 0.6f, 0.0f}, kFuse, 0.0f, {0, 0, -20});
      piece("Spark", Shape::Sphere, glm::vec3(0.2f), {0.12f, 0.76f, 0.0f}, a, 1.0f);
      return ball;
    }
    case Symbol::Skull: {
      vq::Renderable& head = Look(root, "Item", Shape::Sphere, {0.75f, 0.7f, 0.72f}, {0.0f, 0.06f, 0.0f}, c, 0.25f);
      piece("Jaw", Shape::Box, {0.45f, 0.22f, 0.42f}, {0.0f, -0.3f, 0.06f}, c, 0.25f);
      piece("EyeLeft", Shape::Sphere, {0.22f, 0.24f, 0.12f}, {-0.16f, 0.06f, 0.33f}, a, 0.9f);
      piece("EyeRight", Shape::Sphere, {0.22f, 0.24f, 0.12f}, {0.16f, 0.06f, 0.33f}, a, 0.9f);
      piece("Nose", Shape::Cone, {0.1f, 0.12f, 0.08f}, {0.0f, -0.1f, 0.36f}, kGunMetal, 0.0f, {180, 0, 0});
      return head;
    }
  }
  return Look(root, "Item", Shape::Box, glm::vec3(0.7f), glm::vec3(0.0f), c);
}

void BuildPickup(vq::GameObject& root, const PickupSpec& spec) {
  root.SetLayer(arena::kLayerTrigger);
  root.AddComponent<vq::NetworkIdentity>();
  auto& zone = root.AddComponent<vq::BoxCollider>(kZoneSize);
  zone.SetTrigger(true);

  // The kind's shape over a glowing pad of its accent colour.
  vq::GameObject& shape = root.device().CreateObject("Shape", &root);
  shape.transform().SetLocalScale(glm::vec3(kShapeScale));
  vq::GameObject& pieces = root.device().CreateObject("Symbol", &shape);
  vq::Renderable& body = BuildShape(shape, pieces, spec);
  const glm::vec4 pad(glm::vec3(spec.accent) * kBandShade, 1.0f);
  vq::Renderable& band = Look(root, "Band", Shape::Cylinder, kBandSize, kBandPosition, pad, kBandGlow);
  band.castShadows = false;
  vq::GameObject& mark = root.device().CreateObject("MapIndicator", &root);
  mark.transform().SetLocalPosition({0.0f, kMapMarkHeight, 0.0f});
  mark.AddComponent<vq::Renderable>(Shape::Cylinder, kMapMarkSize, "minimap_mark", spec.colour).castShadows = false;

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
  pickup.symbol = pieces;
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
