#pragma once
// Everything a NavMeshAgent is made with, each member at the engine's default: fill in
// what differs and create the agent with it,
//   object.AddComponent<vq::NavMeshAgent>(kEnemyAgent);
// Out-of-range values are clamped as the setters clamp them.
namespace vq {

// How carefully an agent steers round other agents and walls: how many velocities it
// tries each frame (Detour's adaptive sampling, the recast demo's settings). An agent
// nobody looks at closely steers well enough with few.
enum class AvoidanceQuality { None, Low, Medium, Good, High };
// The adaptive sampling behind Low, Medium, Good and High (the recast demo's): the
// directions and rings of each pass and the passes, from 11 velocities a frame to 66.
struct AvoidanceSampling {
  unsigned char divisions, rings, depth;
};
inline constexpr AvoidanceSampling kAvoidanceSampling[4] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};

struct NavAgentDef {
  float speed = 3.5f;           // units per second, at least 0
  float acceleration = 8.0f;    // units per second squared, at least 0
  float angularSpeed = 360.0f;  // degrees per second
  float radius = 0.5f;          // at least 0.01
  float height = 2.0f;          // at least 0.01
  float stoppingDistance = 0.0f;
  AvoidanceQuality avoidance = AvoidanceQuality::High;
  // Whether the agent writes its position / rotation to the object.
  bool updatePosition = true;
  bool updateRotation = true;
};

}  // namespace vq
