#pragma once
// Every tuning value of the three enemy sizes and of the wave spawner's scene
// settings. Health and speed come from the difficulty table, not from here.
#include <glm/glm.hpp>

#include <array>
#include <span>

#include "platform/runtime/Renderable.hpp"

namespace velquor::enemy {

// One piece of a silhouette, placed from the model's centre. A skin piece takes the
// size's colour (times `colour`, a shade) and its tints (a hit's flash, frozen,
// poisoned, dead); any other piece keeps `colour`, glowing by `glow`.
enum class Paint { Skin, Own };
struct PartSpec {
  const char* name;
  vq::Shape shape;
  glm::vec3 size;
  glm::vec3 position;
  glm::vec3 turnDegrees;  // Euler angles about x, y and z
  Paint paint;
  glm::vec4 colour;
  float glow;
  bool castShadows;
};

inline constexpr glm::vec4 kEyeWhite{0.97f, 0.97f, 0.93f, 1.0f};
inline constexpr glm::vec4 kPupil{0.07f, 0.05f, 0.09f, 1.0f};
inline constexpr glm::vec4 kBone{0.93f, 0.88f, 0.76f, 1.0f};
inline constexpr glm::vec4 kEmber{1.0f, 0.85f, 0.2f, 1.0f};
inline constexpr glm::vec4 kShade{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kDarker{0.82f, 0.82f, 0.82f, 1.0f};
inline constexpr glm::vec3 kUpright{0.0f};

using vq::Shape;
using enum Paint;
// clang-format off
// A Baby: a round yellow blob with two big eyes and two pointed ears.
inline constexpr std::array<PartSpec, 6> kBabyParts{{
    {"EyeLeft",     Shape::Sphere,  {0.36f, 0.36f, 0.22f},  {-0.23f, 0.1f, 0.48f},    kUpright,              Own,   kEyeWhite,  0.0f,  false},
    {"EyeRight",    Shape::Sphere,  {0.36f, 0.36f, 0.22f},  {0.23f, 0.1f, 0.48f},     kUpright,              Own,   kEyeWhite,  0.0f,  false},
    {"PupilLeft",   Shape::Sphere,  {0.17f, 0.17f, 0.1f},   {-0.22f, 0.1f, 0.59f},    kUpright,              Own,   kPupil,     0.0f,  false},
    {"PupilRight",  Shape::Sphere,  {0.17f, 0.17f, 0.1f},   {0.22f, 0.1f, 0.59f},     kUpright,              Own,   kPupil,     0.0f,  false},
    {"EarLeft",     Shape::Cone,    {0.32f, 0.42f, 0.32f},  {-0.32f, 0.56f, -0.05f},  {0.0f, 0.0f, 25.0f},   Skin,  kShade,     0.0f,  false},
    {"EarRight",    Shape::Cone,    {0.32f, 0.42f, 0.32f},  {0.32f, 0.56f, -0.05f},   {0.0f, 0.0f, -25.0f},  Skin,  kShade,     0.0f,  false},
}};
// A Normal: an upright violet pill with one big eye, two hanging arms and a horn.
inline constexpr std::array<PartSpec, 5> kNormalParts{{
    {"Eye",       Shape::Sphere,   {0.5f, 0.5f, 0.3f},     {0.0f, 0.3f, 0.54f},     kUpright,              Own,   kEyeWhite,  0.0f,  false},
    {"Pupil",     Shape::Sphere,   {0.24f, 0.24f, 0.12f},  {0.0f, 0.3f, 0.67f},     kUpright,              Own,   kPupil,     0.0f,  false},
    {"ArmLeft",   Shape::Capsule,  {0.32f, 0.95f, 0.32f},  {-0.66f, -0.1f, 0.05f},  {0.0f, 0.0f, -14.0f},  Skin,  kDarker,    0.0f,  true},
    {"ArmRight",  Shape::Capsule,  {0.32f, 0.95f, 0.32f},  {0.66f, -0.1f, 0.05f},   {0.0f, 0.0f, 14.0f},   Skin,  kDarker,    0.0f,  true},
    {"Horn",      Shape::Cone,     {0.3f, 0.55f, 0.3f},    {0.0f, 0.85f, -0.05f},   kUpright,              Skin,  kDarker,    0.0f,  false},
}};
// A Giant: a hulking crimson body with shoulders, long arms, a small horned head with
// glowing eyes and bony spikes down its back.
inline constexpr std::array<PartSpec, 12> kGiantParts{{
    {"ShoulderLeft",   Shape::Sphere,   {0.85f, 0.8f, 0.85f},   {-0.82f, 0.45f, 0.0f},   kUpright,                Skin,  kShade,   0.0f,  true},
    {"ShoulderRight",  Shape::Sphere,   {0.85f, 0.8f, 0.85f},   {0.82f, 0.45f, 0.0f},    kUpright,                Skin,  kShade,   0.0f,  true},
    {"ArmLeft",        Shape::Capsule,  {0.55f, 1.25f, 0.55f},  {-0.98f, -0.2f, 0.1f},   {0.0f, 0.0f, -8.0f},     Skin,  kDarker,  0.0f,  true},
    {"ArmRight",       Shape::Capsule,  {0.55f, 1.25f, 0.55f},  {0.98f, -0.2f, 0.1f},    {0.0f, 0.0f, 8.0f},      Skin,  kDarker,  0.0f,  true},
    {"Head",           Shape::Sphere,   {0.7f, 0.6f, 0.65f},    {0.0f, 0.92f, 0.42f},    kUpright,                Skin,  kShade,   0.0f,  true},
    {"EyeLeft",        Shape::Box,      {0.16f, 0.09f, 0.05f},  {-0.15f, 0.97f, 0.73f},  kUpright,                Own,   kEmber,   0.8f,  false},
    {"EyeRight",       Shape::Box,      {0.16f, 0.09f, 0.05f},  {0.15f, 0.97f, 0.73f},   kUpright,                Own,   kEmber,   0.8f,  false},
    {"HornLeft",       Shape::Cone,     {0.22f, 0.5f, 0.22f},   {-0.3f, 1.27f, 0.37f},   {0.0f, 0.0f, 25.0f},     Own,   kBone,    0.0f,  false},
    {"HornRight",      Shape::Cone,     {0.22f, 0.5f, 0.22f},   {0.3f, 1.27f, 0.37f},    {0.0f, 0.0f, -25.0f},    Own,   kBone,    0.0f,  false},
    {"SpikeMiddle",    Shape::Cone,     {0.3f, 0.5f, 0.3f},     {0.0f, 0.77f, -0.7f},    {-55.0f, 0.0f, 0.0f},    Own,   kBone,    0.0f,  false},
    {"SpikeLeft",      Shape::Cone,     {0.26f, 0.42f, 0.26f},  {-0.5f, 0.52f, -0.63f},  {-55.0f, 0.0f, 15.0f},   Own,   kBone,    0.0f,  false},
    {"SpikeRight",     Shape::Cone,     {0.26f, 0.42f, 0.26f},  {0.5f, 0.52f, -0.63f},   {-55.0f, 0.0f, -15.0f},  Own,   kBone,    0.0f,  false},
}};
// clang-format on

// The three sizes, told apart by shape, colour and size: at the game camera a Baby
// (the smallest) is more than 30 pixels across at 1280x720 anywhere within 10 units of
// the vehicle, about 40 beside it. The capsule is what bullets and vehicles meet; the
// look reaches a little past it.
struct SizeSpec {
  const char* templateName;
  int enemyType;        // EnemyAI::EnemyType
  float radius;         // capsule and nav agent
  float height;         // capsule, caps included
  Shape bodyShape;      // the main piece of the look, centred on the model
  glm::vec3 modelSize;  // of that piece
  glm::vec4 colour;
  std::span<const PartSpec> parts;
  int damage;  // health taken per contact hit
  float mass;
};
// clang-format off
inline constexpr std::array<SizeSpec, 3> kSizes{{
    {"Baby",   0, 0.55f, 1.25f, Shape::Sphere,  {1.22f, 1.02f, 1.12f}, {0.98f, 0.78f, 0.16f, 1.0f}, kBabyParts,   5,  1.0f},
    {"Normal", 1, 0.65f, 1.9f,  Shape::Capsule, {1.25f, 1.6f, 1.25f},  {0.56f, 0.3f, 0.88f, 1.0f},  kNormalParts, 10, 2.5f},
    {"Giant",  2, 1.0f,  2.45f, Shape::Sphere,  {1.9f, 1.8f, 1.6f},    {0.8f, 0.16f, 0.13f, 1.0f},  kGiantParts,  25, 8.0f},
}};
// clang-format on
// The navigation mesh keeps an agent's centre this far from walls.
inline constexpr float kLargestRadius = [] {
  float largest = 0.0f;
  for (const SizeSpec& size : kSizes) largest = size.radius > largest ? size.radius : largest;
  return largest;
}();

inline constexpr float kPathFindingRate = 0.25f;
inline constexpr float kAgentAcceleration = 12.0f;
inline constexpr float kAgentAngularSpeed = 480.0f;
inline constexpr float kAgentStoppingDistance = 0.3f;
inline constexpr float kSyncInterval = 0.1f;  // the enemy's state: health, attacks, effects
// Poses: enemies walk at a few metres a second, so five poses a second, each eased
// over as long as the gap to the next, read as a steady walk (the eased speed stays
// within a fifth of the walk's; fewer poses, or a shorter easing, make it surge) and
// keep a client's copy within a metre of the host's enemy. With a hundred enemies ten
// poses a second took more than a client's whole download budget.
inline constexpr float kPoseSyncInterval = 0.2f;
inline constexpr float kSmoothTime = kPoseSyncInterval;
inline constexpr float kRotationSmoothing = 10.0f;

// Procedural animation: a bob while walking (per unit of speed), a lunge on an attack
// and a fall on death.
inline constexpr float kBobHeight = 0.06f;
inline constexpr float kBobPerSpeed = 2.5f;  // bobs per second per unit of speed
inline constexpr float kAttackSeconds = 0.35f;
inline constexpr float kLungeDistance = 0.35f;
inline constexpr float kDeadSeconds = 0.6f;

// The spawner: the size mix (several templates of a size weigh it up), the pause
// between waves and the spawn pace.
inline constexpr std::array<const char*, 6> kSpawnMix{"Baby", "Baby", "Normal", "Normal", "Normal", "Giant"};
inline constexpr float kWaveInterval = 5.0f;
inline constexpr float kSpawnRate = 0.6f;
inline constexpr const char* kDifficultyAsset = "difficulty.csv";

}  // namespace velquor::enemy
