#pragma once
// What each weapon's bullet does when it hits, and how it ends: damage per hit, the
// status effect, and whether it is a special bullet (a particle trail and an impact
// sound) or an ordinary one (a streak trail). Keyed by the bullet template's name.
#include <glm/glm.hpp>

#include <array>

namespace velquor::bullet_hit {

enum class Effect { Default, Poison, Ice, PoisonIce };

struct HitSpec {
  const char* templateName;
  float damage;
  Effect effect;
  bool special;
  glm::vec4 sparkColour;
};
inline constexpr std::array<HitSpec, 7> kHits{{
    {"Bullet", 10.0f, Effect::Default, false, {1.0f, 0.85f, 0.4f, 1.0f}},
    {"Bullet_Poison", 8.0f, Effect::Poison, true, {0.45f, 0.95f, 0.3f, 1.0f}},
    {"Bullet_Lightning", 25.0f, Effect::Default, true, {0.6f, 0.8f, 1.0f, 1.0f}},
    {"Bullet_Ice", 10.0f, Effect::Ice, true, {0.75f, 0.95f, 1.0f, 1.0f}},
    {"Bullet_PoisonIce", 12.0f, Effect::PoisonIce, true, {0.5f, 1.0f, 0.8f, 1.0f}},
    {"Bullet_Fire", 20.0f, Effect::Default, true, {1.0f, 0.5f, 0.15f, 1.0f}},
    {"Bullet_VioletFire", 35.0f, Effect::Default, true, {0.75f, 0.35f, 1.0f, 1.0f}},
}};

// The hit spark: hot bits flying back off what was hit, falling, shrinking as they go.
inline constexpr int kSparkBurst = 14;
inline constexpr float kSparkLifetime = 0.3f;
inline constexpr float kSparkSpeed = 4.5f;
inline constexpr float kSparkSize = 0.2f;
inline constexpr float kSparkEndSize = 0.04f;
inline constexpr float kSparkSpread = 0.8f;
inline constexpr float kSparkGravity = -10.0f;
inline constexpr float kTrailLength = 0.5f;
inline constexpr float kTrailWidth = 0.05f;
inline constexpr float kTrailParticleRate = 40.0f;
inline constexpr const char* kImpactSound = "Impact";
inline constexpr float kImpactVolume = 0.45f;
inline constexpr float kImpactPitchJitter = 0.12f;

}  // namespace velquor::bullet_hit
