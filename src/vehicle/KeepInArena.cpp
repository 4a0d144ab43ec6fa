#include "vehicle/KeepInArena.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "platform/nav/NavWorld.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

namespace {
// A point this close to a solid piece's face counts as inside it.
constexpr float kInsideRadius = 0.05f;
}  // namespace

bool KeepInArena::Owned() const {
  const vq::NetworkIdentity* id = gameObject().GetComponent<vq::NetworkIdentity>();
  return id && id->isLocalPlayer();
}

void KeepInArena::FixedUpdate() {
  // Only the owning device moves the vehicle; the others follow its pose.
  if (!Owned()) return;
  vq::Rigidbody* body = rb.get();
  if (!body) return;
  const glm::vec3 position = transform().position();
  if (!Misplaced(position)) return;
  const glm::vec3 back = NearestFreePoint(position);
  Report(position, back);
  transform().SetPosition(back);
  body->SetVelocity(glm::vec3(0.0f));
  ++putBacks;
}

void KeepInArena::Report(const glm::vec3& from, const glm::vec3& to) {
  // At once, then at most every few seconds with a count: a vehicle in a scene with
  // no floor under it would be put back every few steps.
  constexpr double kSecondsBetweenLines = 5.0;
  const double now = device().clock().unscaledTime();
  if (now < nextReportLine_) {
    ++unreportedPutBacks_;
    return;
  }
  device().log().Warning(
      "KeepInArena: a vehicle at ({:.2f}, {:.2f}, {:.2f}) was outside the arena; put back at ({:.2f}, {:.2f}){}",
      from.x, from.y, from.z, to.x, to.z,
      unreportedPutBacks_ > 0 ? fmt::format(" ({} more since the last line)", unreportedPutBacks_) : std::string());
  unreportedPutBacks_ = 0;
  nextReportLine_ = now + kSecondsBetweenLines;
}

bool KeepInArena::Misplaced(const glm::vec3& position) const {
  if (!floor.Contains(position)) return true;
  return device().Get<vq::PhysicsWorld>().CheckSphere(position + middle, kInsideRadius, solidMask,
                                                      vq::QueryTriggers::Ignore);
}

bool KeepInArena::Free(const glm::vec3& point) const {
  return floor.Contains(point) &&
         !device().Get<vq::PhysicsWorld>().CheckSphere(point + middle, clearance, blockMask, vq::QueryTriggers::Ignore);
}

glm::vec3 KeepInArena::NearestFreePoint(const glm::vec3& position) const {
  const vq::NavWorld* nav = device().Find<vq::NavWorld>();
  // A point on the floor at rest height: on the mesh (which keeps off the walls and
  // out of the buildings) when there is one.
  auto onFloor = [&](glm::vec3 p) {
    p = floor.ClosestPoint(glm::vec3(p.x, restHeight, p.z));
    glm::vec3 onMesh;
    if (nav && nav->built() && nav->NearestPoint(p, onMesh)) p = glm::vec3(onMesh.x, restHeight, onMesh.z);
    return p;
  };
  const glm::vec3 nearest = onFloor(position);
  if (Free(nearest)) return nearest;
  for (int ring = 1; ring <= kSearchRings; ++ring) {
    const float radius = kSearchStep * static_cast<float>(ring);
    const int points = 8 * ring;
    for (int k = 0; k < points; ++k) {
      const float angle = 6.2831853f * static_cast<float>(k) / static_cast<float>(points);
      const glm::vec3 candidate = onFloor(nearest + radius * glm::vec3(std::sin(angle), 0.0f, std::cos(angle)));
      if (Free(candidate)) return candidate;
    }
  }
  return nearest;
}

}  // namespace velquor
