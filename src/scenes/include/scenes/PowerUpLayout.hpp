#pragma once
// Every tuning value of the pickups, their drop table and the bombs' explosions.
//
// The drop table: a quarter of the dying enemies leave something (25 tickets of 100),
// so a wave of 20 leaves about 5 pickups. Ammunition and health are the common finds,
// a weapon one drop in four, each bomb about one drop in twenty-five.
#include <glm/glm.hpp>

#include <array>

#include "platform/runtime/Renderable.hpp"

namespace velquor::powerup {

// Each kind has a shape of its own, readable from the game camera: a gun for the
// weapons (in the weapon's colour), standing cartridges for ammunition, a white box
// with a red cross for health, a round bomb with a lit fuse for the bombs (black, icy
// or green) and a skull with red eyes for the instant kill.
enum class Symbol { Gun, Cartridges, Cross, Bomb, Skull };

// Sounds: a weapon's pickup is heard by its picker only; a bomb's blast and the
// instant kill, which change the match for everyone, are heard on every device.
struct PickupSpec {
  const char* templateName;
  int powerUpType;  // PowerUps::PowerUpType
  Symbol symbol;
  glm::vec4 colour;  // of the item's main piece
  glm::vec4 accent;  // its glowing details, and the pad under it that blinks while the pickup flashes
  const char* sound;
  bool crossClientSound;     // everyone hears what changes the whole match
  const char* bombParticle;  // the explosion a bomb shows, or ""
};

using enum Symbol;

// clang-format off
// The gun's own weapon: never dropped (weapon 0 is what every gun starts with).
inline constexpr PickupSpec kShotgun{
    "PowerUp_Shootgun",    0, Gun,        {0.95f, 0.85f, 0.4f, 1.0f},  {1.0f, 1.0f, 0.8f, 1.0f},   "PickupChime", false, ""};
// Weapons, in unlock order: the first from the start, one more every third wave.
inline constexpr std::array<PickupSpec, 6> kWeapons{{
    {"PowerUp_Poison",     1, Gun,        {0.35f, 0.8f, 0.25f, 1.0f},  {0.7f, 1.0f, 0.5f, 1.0f},   "PowerUp",   false, ""},
    {"PowerUp_Ice",        3, Gun,        {0.55f, 0.85f, 1.0f, 1.0f},  {0.9f, 1.0f, 1.0f, 1.0f},   "PowerUp",   false, ""},
    {"PowerUp_Lightning",  2, Gun,        {0.4f, 0.55f, 1.0f, 1.0f},   {1.0f, 1.0f, 0.5f, 1.0f},   "PowerUp",   false, ""},
    {"PowerUp_Fire",       5, Gun,        {1.0f, 0.45f, 0.1f, 1.0f},   {1.0f, 0.85f, 0.3f, 1.0f},  "PowerUp",   false, ""},
    {"PowerUp_PoisonIce",  4, Gun,        {0.35f, 0.9f, 0.75f, 1.0f},  {0.8f, 1.0f, 1.0f, 1.0f},   "PowerUp",   false, ""},
    {"PowerUp_VioletFire", 6, Gun,        {0.6f, 0.25f, 0.95f, 1.0f},  {1.0f, 0.6f, 1.0f, 1.0f},   "PowerUp",   false, ""},
}};
// The other pickups, in the drop table's order.
inline constexpr std::array<PickupSpec, 6> kPowerUps{{
    {"PowerUp_Ammo",       7, Cartridges, {0.9f, 0.72f, 0.25f, 1.0f},  {1.0f, 0.85f, 0.3f, 1.0f},  "Reload",    false, ""},
    {"PowerUp_Health",     8, Cross,      {0.97f, 0.97f, 0.97f, 1.0f}, {0.95f, 0.12f, 0.12f, 1.0f}, "Heal",     false, ""},
    {"PowerUp_Bomb",       9, Bomb,       {0.15f, 0.15f, 0.17f, 1.0f}, {1.0f, 0.5f, 0.1f, 1.0f},   "Explosion", true,  "BombExplosion"},
    {"PowerUp_InstantKill",10, Skull,     {0.95f, 0.93f, 0.86f, 1.0f}, {1.0f, 0.12f, 0.08f, 1.0f}, "PowerUp",   true,  ""},
    {"PowerUp_IceBomb",    11, Bomb,      {0.6f, 0.9f, 1.0f, 1.0f},    {1.0f, 1.0f, 1.0f, 1.0f},   "Explosion", true,  "IceBombExplosion"},
    {"PowerUp_PoisonBomb", 12, Bomb,      {0.4f, 0.85f, 0.2f, 1.0f},   {0.85f, 1.0f, 0.3f, 1.0f},  "Explosion", true,  "PoisonBombExplosion"},
}};
// clang-format on
// Weights: the six pickups above, then a weapon, then no drop.
inline constexpr std::array<int, 8> kProbabilities{8, 6, 1, 2, 1, 1, 6, 75};
inline constexpr glm::vec3 kOffset{0.0f, 0.6f, 0.0f};  // above the ground the enemy stood on

// Every pickup.
inline constexpr float kLifetime = 15.0f;
inline constexpr float kRotateSpeed = 90.0f;
inline constexpr glm::vec3 kZoneSize{1.4f, 1.6f, 1.4f};  // the trigger, reaching the vehicle's body
// The pieces of each shape are sized for an item about a unit across, drawn a third
// bigger; the pad lies under it, a disc in a deeper shade of the accent, glowing a
// little.
inline constexpr float kShapeScale = 1.3f;
inline constexpr glm::vec3 kBandSize{1.5f, 0.06f, 1.5f};
inline constexpr glm::vec3 kBandPosition{0.0f, -0.55f, 0.0f};
inline constexpr float kBandShade = 0.65f;
inline constexpr float kBandGlow = 0.3f;
inline constexpr float kAccentGlow = 0.7f;
inline constexpr glm::vec4 kGunMetal{0.25f, 0.25f, 0.28f, 1.0f};
inline constexpr glm::vec4 kCopper{0.85f, 0.45f, 0.25f, 1.0f};
inline constexpr glm::vec4 kCrate{0.25f, 0.3f, 0.2f, 1.0f};
inline constexpr glm::vec4 kFuse{0.75f, 0.6f, 0.4f, 1.0f};
inline constexpr float kSoundVolume = 0.8f;
// The minimap mark: a flat disc high above the item, out of the game camera's view
// and under the minimap camera's.
inline constexpr float kMapMarkHeight = 18.0f;
inline constexpr glm::vec3 kMapMarkSize{1.2f, 0.05f, 1.2f};

// ---------------------------------------------------------------- explosions
struct ExplosionSpec {
  const char* templateName;
  glm::vec4 colour;
  glm::vec4 smoke;
};
inline constexpr std::array<ExplosionSpec, 3> kExplosions{{
    {"BombExplosion", {1.0f, 0.55f, 0.15f, 1.0f}, {0.3f, 0.28f, 0.26f, 0.8f}},
    {"IceBombExplosion", {0.7f, 0.92f, 1.0f, 1.0f}, {0.85f, 0.95f, 1.0f, 0.7f}},
    {"PoisonBombExplosion", {0.45f, 0.95f, 0.3f, 1.0f}, {0.25f, 0.45f, 0.15f, 0.7f}},
}};
inline constexpr int kBlastBurst = 48;
inline constexpr float kBlastSpeed = 9.0f;
inline constexpr float kBlastSize = 0.7f;
inline constexpr float kBlastLifetime = 0.7f;
inline constexpr int kSmokeBurst = 24;
inline constexpr float kSmokeSpeed = 2.5f;
inline constexpr float kSmokeSize = 1.2f;
inline constexpr float kSmokeLifetime = 1.6f;
inline constexpr float kExplosionSeconds = 2.5f;  // then the effect removes itself

}  // namespace velquor::powerup
