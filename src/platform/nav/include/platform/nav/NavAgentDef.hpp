#pragma once
// Everything a NavMeshAgent is made with, each member at the engine's default: fill in
// what differs and create the agent with it,
//   object.AddComponent<vq::NavMeshAgent>(kEnemyAgent);
// Out-of-range values are clamped as the setters clamp them.
namespace vq {

struct NavAgentDef {
  float speed = 3.5f;           // units per second, at least 0
  float acceleration = 8.0f;    // units per second squared, at least 0
  float angularSpeed = 360.0f;  // degrees per second
  float radius = 0.5f;          // at least 0.01
  float height = 2.0f;          // at least 0.01
  float stoppingDistance = 0.0f;
  // Whether the agent writes its position / rotation to the object.
  bool updatePosition = true;
  bool updateRotation = true;
};

}  // namespace vq
