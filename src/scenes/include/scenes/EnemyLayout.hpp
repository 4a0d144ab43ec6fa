#pragma once
// Every tuning value of the three enemy sizes and of the wave spawner's scene
// settings. Health and speed come from the difficulty table, not from here.
#include <glm/glm.hpp>

#include <array>

namespace velquor::enemy {

struct SizeSpec {
  const char* templateName;
  int enemyType;        // EnemyAI::EnemyType
  float radius;         // capsule and nav agent
  float height;         // capsule, caps included
  glm::vec3 modelSize;  // the look
  glm::vec4 colour;
  int damage;  // health taken per contact hit
  float mass;
};
inline constexpr std::array<SizeSpec, 3> kSizes{{
    {"Baby", 0, 0.3f, 0.9f, {0.55f, 0.7f, 0.55f}, {0.62f, 0.82f, 0.35f, 1.0f}, 5, 1.0f},
    {"Normal", 1, 0.42f, 1.5f, {0.8f, 1.2f, 0.8f}, {0.55f, 0.35f, 0.7f, 1.0f}, 10, 2.5f},
    {"Giant", 2, 0.5f, 2.2f, {1.0f, 1.9f, 1.0f}, {0.7f, 0.2f, 0.2f, 1.0f}, 25, 8.0f},
}};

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
