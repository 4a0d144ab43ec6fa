#pragma once
// Moves its object over the navigation mesh towards a destination, steering round
// walls and other agents. The agent sets the object's position (on the mesh surface)
// and turns it to face its motion each frame; a move of the object by game code
// (a teleport, a physics push) is taken as the agent's new place.
//
// It stops within `stoppingDistance` of the destination; a destination off the mesh
// is replaced by the nearest point on it (one search of the mesh per new destination).
// Stop() halts it where it is (it slows at its acceleration) and Resume() carries on
// to the same destination.
//
// An agent is made from a NavAgentDef (every setting at its default, fill in what
// differs); the settings may be changed at any time afterwards.
#include <glm/glm.hpp>

#include <cstdint>

#include "platform/nav/NavAgentDef.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/SlotPool.hpp"

namespace vq {

class NavWorld;

class NavMeshAgent : public Component {
 public:
  static constexpr float kArrivalTolerance = 0.1f;

  explicit NavMeshAgent(const NavAgentDef& def = {});
  ~NavMeshAgent() override;

  float speed() const { return speed_; }
  void SetSpeed(float speed);
  float acceleration() const { return acceleration_; }
  void SetAcceleration(float acceleration);
  float angularSpeed() const { return angularSpeed_; }  // degrees per second
  void SetAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
  float radius() const { return radius_; }
  void SetRadius(float radius);
  float height() const { return height_; }
  void SetHeight(float height);
  float stoppingDistance() const { return stoppingDistance_; }
  void SetStoppingDistance(float distance) { stoppingDistance_ = distance < 0.0f ? 0.0f : distance; }
  AvoidanceQuality avoidanceQuality() const { return avoidance_; }
  void SetAvoidanceQuality(AvoidanceQuality quality);
  // Whether the agent writes its position / rotation to the object.
  bool updatePosition;
  bool updateRotation;

  // Sets where to go; false when no point of the mesh is near enough (the agent then
  // keeps its previous destination). Before the mesh exists the request waits.
  bool SetDestination(const glm::vec3& destination);
  // The destination as placed on the mesh.
  const glm::vec3& destination() const { return destination_; }
  bool hasDestination() const { return hasDestination_; }

  void Stop();
  void Resume();
  bool isStopped() const { return stopped_; }

  glm::vec3 velocity() const;
  // Straight-line distance left to the destination (0 without one).
  float remainingDistance() const;
  // Within the stopping distance of the destination (or within kArrivalTolerance of
  // it when the stopping distance is smaller).
  bool arrived() const { return arrived_; }
  bool isOnNavMesh() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavWorld;
  void MarkDirty() { paramsDirty_ = true; }

  float speed_;
  float acceleration_;
  float angularSpeed_;
  float radius_;
  float height_;
  float stoppingDistance_;
  AvoidanceQuality avoidance_;
  glm::vec3 destination_{0.0f};
  // The mesh polygon of destination_ (0 until it is found on the current mesh), so a
  // new request for the same destination needs no search.
  std::uint64_t destinationPolygon_ = 0;
  bool hasDestination_ = false;
  bool destinationDirty_ = false;
  bool stopped_ = false;
  bool arrived_ = false;
  bool paramsDirty_ = true;
  SlotId slot_;                // the nav world's handle for this agent
  NavWorld* world_ = nullptr;  // the world it is registered with, kept for per-frame calls
};

}  // namespace vq
