/*
 * Holds one object's movement settings and destination, and leaves the moving to NavWorld.
 * Enabling registers the agent and disabling takes it out. The setters store a value and mark it
 * changed, and NavWorld::Update then passes it to the crowd. A destination is put on the mesh here
 * when one is built, and otherwise by a later Update.
 */
#include "platform/nav/NavMeshAgent.hpp"

#include "platform/nav/NavWorld.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {

NavMeshAgent::NavMeshAgent(const NavAgentDef& def)
    : updatePosition(def.updatePosition),
      updateRotation(def.updateRotation),
      speed_(def.speed < 0.0f ? 0.0f : def.speed),
      acceleration_(def.acceleration < 0.0f ? 0.0f : def.acceleration),
      angularSpeed_(def.angularSpeed),
      radius_(def.radius < 0.01f ? 0.01f : def.radius),
      height_(def.height < 0.01f ? 0.01f : def.height),
      stoppingDistance_(def.stoppingDistance < 0.0f ? 0.0f : def.stoppingDistance),
      avoidance_(def.avoidance) {}

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::OnEnable() { device().Get<NavWorld>().RegisterAgent(*this); }

void NavMeshAgent::OnDisable() {
  // With no world left there is nothing to leave: its destructor has cleared the agent's slot
  // already.
  if (NavWorld* world = device().Find<NavWorld>()) world->UnregisterAgent(*this);
}

// A setting that does not change leaves the crowd's copy alone (the enemies set their
// speed at every path refresh).
namespace {
template <class T>
bool Change(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}
}  // namespace

void NavMeshAgent::SetSpeed(float speed) {
  // Clamped before the comparison, so asking for -2 when the speed is already 0 marks nothing.
  if (Change(speed_, speed < 0.0f ? 0.0f : speed)) MarkDirty();
}

void NavMeshAgent::SetAcceleration(float acceleration) {
  if (Change(acceleration_, acceleration < 0.0f ? 0.0f : acceleration)) MarkDirty();
}

void NavMeshAgent::SetRadius(float radius) {
  if (Change(radius_, radius < 0.01f ? 0.01f : radius)) MarkDirty();
}

void NavMeshAgent::SetHeight(float height) {
  if (Change(height_, height < 0.01f ? 0.01f : height)) MarkDirty();
}

void NavMeshAgent::SetAvoidanceQuality(AvoidanceQuality quality) {
  if (Change(avoidance_, quality)) MarkDirty();
}

bool NavMeshAgent::SetDestination(const glm::vec3& destination) {
  NavWorld* world = world_ ? world_ : device().Find<NavWorld>();
  glm::vec3 placed = destination;
  std::uint64_t polygon = 0;  // found later, on the mesh to come
  // A point too far from the mesh is refused and the old destination stays.
  if (world && world->built() && !world->NearestPolygon(destination, placed, polygon)) return false;
  // The same point again keeps the current path.
  if (hasDestination_ && placed == destination_ && !destinationDirty_) return true;
  destination_ = placed;
  destinationPolygon_ = polygon;
  hasDestination_ = true;
  destinationDirty_ = true;
  return true;
}

// The destination is kept, so after Resume the next Update asks the crowd for it again.
void NavMeshAgent::Stop() { stopped_ = true; }
void NavMeshAgent::Resume() { stopped_ = false; }

glm::vec3 NavMeshAgent::velocity() const {
  return slot_.valid() && world_ ? world_->AgentVelocity(slot_) : glm::vec3(0.0f);
}

float NavMeshAgent::remainingDistance() const {
  // A straight line with height included, not the length of the path; without a destination it is
  // 0.
  if (!hasDestination_) return 0.0f;
  return glm::distance(transform().position(), destination_);
}

bool NavMeshAgent::isOnNavMesh() const { return slot_.valid() && world_ && world_->AgentOnMesh(slot_); }

}  // namespace vq
