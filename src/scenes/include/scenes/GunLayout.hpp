#pragma once
// Every tuning value of the vehicle's gun and of the seven bullet templates. The
// turret sits above the body's collider, so volleys leave the muzzles clear of the
// vehicle and pass over vehicles, stopping at walls, buildings, stones and enemies.
#include <glm/glm.hpp>

#include <array>

namespace velquor::gun {

// ---------------------------------------------------------------- the gun
inline constexpr float kTurretHeight = 1.05f;  // the body's collider ends at 0.85
inline constexpr float kRotationSpeed = 6.0f;  // doubled in use: most of a turn in a fifth of a second
inline constexpr float kFireRate = 0.2f;       // seconds between volleys
inline constexpr int kMaxBullets = 500;
inline constexpr int kStartBullets = 300;
// Muzzles in the turret's space, fired in this order; each looks along the turret.
inline constexpr std::array<glm::vec3, 3> kMuzzles{{
    {-0.22f, 0.0f, 0.85f},
    {0.0f, 0.0f, 0.95f},
    {0.22f, 0.0f, 0.85f},
}};
inline constexpr glm::vec3 kTurretSize{0.55f, 0.25f, 0.55f};
inline constexpr glm::vec3 kBarrelSize{0.09f, 0.09f, 0.6f};
// Muzzle flash: one short burst per volley at the middle muzzle.
inline constexpr int kFlashBurst = 6;
inline constexpr float kFlashLifetime = 0.08f;
inline constexpr float kFlashSpeed = 3.0f;
inline constexpr float kFlashSize = 0.25f;
inline constexpr glm::vec4 kFlashColour{1.0f, 0.85f, 0.4f, 1.0f};

// ---------------------------------------------------------------- bullets
inline constexpr float kBulletRadius = 0.1f;
inline constexpr float kBulletMass = 1.0f;
// How long a bullet may fly (seconds): long enough to cross the floor from corner to
// corner at full speed (about 10.6 s), so no bullet that stays inside is cut short.
inline constexpr float kBulletLifetime = 11.0f;
inline constexpr const char* kShotSound = "Shot";
inline constexpr float kShotVolume = 0.4f;

struct BulletLook {
  const char* templateName;
  float size;  // diameter of the look
  glm::vec4 colour;
  glm::vec3 emissive;
};
// One per weapon, by weapon index: default, poison, lightning, ice, poison and ice,
// fire, violet fire.
inline constexpr std::array<BulletLook, 7> kBullets{{
    {"Bullet", 0.18f, {1.0f, 0.9f, 0.5f, 1.0f}, {0.8f, 0.7f, 0.3f}},
    {"Bullet_Poison", 0.22f, {0.45f, 0.95f, 0.3f, 1.0f}, {0.3f, 0.7f, 0.15f}},
    {"Bullet_Lightning", 0.22f, {0.6f, 0.8f, 1.0f, 1.0f}, {0.5f, 0.7f, 1.0f}},
    {"Bullet_Ice", 0.22f, {0.7f, 0.95f, 1.0f, 1.0f}, {0.4f, 0.8f, 0.9f}},
    {"Bullet_PoisonIce", 0.24f, {0.5f, 1.0f, 0.8f, 1.0f}, {0.3f, 0.8f, 0.6f}},
    {"Bullet_Fire", 0.24f, {1.0f, 0.5f, 0.15f, 1.0f}, {1.0f, 0.4f, 0.1f}},
    {"Bullet_VioletFire", 0.24f, {0.75f, 0.35f, 1.0f, 1.0f}, {0.6f, 0.25f, 0.9f}},
}};

}  // namespace velquor::gun
