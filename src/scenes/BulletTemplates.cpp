#include "BulletTemplates.hpp"

#include "BulletHitParts.hpp"

#include "platform/audio/SoundSource.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/Renderable.hpp"
#include "scenes/ArenaLayout.hpp"
#include "scenes/GunLayout.hpp"
#include "vehicle/Bullet.hpp"

namespace velquor {

namespace {

// The floor's diagonal, squared, against the farthest a bullet flies in its lifetime.
constexpr float kFloorWidth = 2.0f * arena::kHalfSize;
constexpr float kReach = gun::kBulletLifetime * Bullet::kMaxSpeed;
static_assert(kReach * kReach >= 2.0f * kFloorWidth * kFloorWidth, "a bullet's lifetime must let it cross the arena");

void BuildBullet(vq::GameObject& root, const gun::BulletLook& look) {
  root.SetLayer(arena::kLayerBullet);
  auto& body = root.AddComponent<vq::Rigidbody>();
  body.SetMass(gun::kBulletMass);
  body.SetUseGravity(false);  // volleys fly level
  body.SetConstraints(vq::kFreezeRotation);
  // Swept: the world moves it itself, casting its sphere along each step's flight, so
  // it stops at the first solid thing in its way and passes zones and dead enemies; a
  // full body in the solver for each of hundreds of bullets was most of a match's
  // physics.
  body.SetSwept(true);
  auto& collider = root.AddComponent<vq::SphereCollider>(gun::kBulletRadius);
  auto& renderable = root.AddComponent<vq::Renderable>(vq::Shape::Sphere, glm::vec3(look.size), "bullet", look.colour);
  renderable.emissive = look.emissive;
  renderable.castShadows = false;
  auto& sound = root.AddComponent<vq::SoundSource>();
  sound.clip = gun::kShotSound;
  sound.volume = gun::kShotVolume;
  sound.pitchJitter = gun::kShotPitchJitter;
  sound.playOnAwake = true;

  auto& bullet = root.AddComponent<Bullet>();
  bullet.rb = body;
  bullet.sphereCollider = collider;
  bullet.meshRenderer = renderable;
  bullet.shootSound = sound;
  bullet.lifespan = gun::kBulletLifetime;
  bullet.arenaBox = arena::kArenaBox;
  AddBulletHitParts(root, look.templateName);
}

}  // namespace

void RegisterBulletTemplates(vq::Device& device) {
  for (const gun::BulletLook& look : gun::kBullets)
    device.templates().Register(look.templateName, [&look](vq::GameObject& root) { BuildBullet(root, look); });
}

std::vector<std::string> BulletTemplateNames() {
  std::vector<std::string> names;
  for (const gun::BulletLook& look : gun::kBullets) names.emplace_back(look.templateName);
  return names;
}

}  // namespace velquor
