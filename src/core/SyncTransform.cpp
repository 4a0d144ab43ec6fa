#include "core/SyncTransform.hpp"

#include <cmath>

#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

namespace {
// A snap applies the published rotation only when one has really been published: the
// all-zero "nothing yet" quaternion is not a rotation and would wreck the node.
bool IsRotation(const glm::quat& q) { return glm::dot(q, q) > 1e-6f; }
}  // namespace

void SyncTransform::Update() {
  Server();
  Client();
}

void SyncTransform::Server() {
  if (!isServer() || clientAuthority) return;
  vq::GameObject* node = target.get();
  if (!node) return;
  if (syncPosition) networkPosition.Set(node->transform().position());
  if (syncRotation) networkRotation.Set(node->transform().localRotation());
}

void SyncTransform::Client() {
  vq::GameObject* node = target.get();
  if (!node) return;
  if (clientAuthority && isLocalPlayer()) {
    if (syncPosition) CmdSyncPosition(node->transform().position());
    if (syncRotation) CmdSyncRotation(node->transform().localRotation());
    return;
  }
  Movement();
}

void SyncTransform::Movement() {
  vq::GameObject* node = target.get();
  if (!node) return;
  vq::Transform& t = node->transform();
  const float dt = device().clock().deltaTime();
  const glm::vec3 published = networkPosition.value();
  if (syncPosition && !vq::IsZero(published)) {
    if (vq::SqrDistance(t.position(), published) >= 50.0f) {
      t.SetPosition(published);
      if (IsRotation(networkRotation.value())) t.SetLocalRotation(glm::normalize(networkRotation.value()));
    }
    t.SetPosition(vq::SmoothDamp(t.position(), published, currentVelocity, smoothTime, dt));
  }
  if (syncRotation && !vq::IsIdentity(networkRotation.value())) {
    t.SetLocalRotation(vq::Nlerp(t.localRotation(), networkRotation.value(), rotationSpeed * dt));
  }
}

SyncTransform::SyncTransform() {
  networkPosition.AcceptOnly([this](const glm::vec3& p) {
    return std::abs(p.x) <= worldLimit && std::abs(p.y) <= worldLimit && std::abs(p.z) <= worldLimit;
  });
}

void SyncTransform::OnCmdSyncPosition(glm::vec3 position) {
  // The wire already refuses non-finite floats; a pose far outside the world would
  // still poison every copy and the host's physics.
  if (std::abs(position.x) > worldLimit || std::abs(position.y) > worldLimit || std::abs(position.z) > worldLimit) {
    RefuseCommand("a position outside the world");
    return;
  }
  networkPosition.Set(position);
}

void SyncTransform::OnCmdSyncRotation(glm::quat rotation) {
  // Owners send the unit rotation of their node. Anything far from unit length is not
  // one: a huge one overflows to zero when another device normalises it, a tiny one
  // has no direction. Near-unit values are normalised here, in double precision, so
  // every copy gets the same rotation.
  constexpr double kUnitTolerance = 0.01;
  const double x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
  const double length = std::sqrt(x * x + y * y + z * z + w * w);
  if (!std::isfinite(length) || std::abs(length - 1.0) > kUnitTolerance) {
    RefuseCommand("a rotation that is not of unit length");
    return;
  }
  const glm::quat unit(static_cast<float>(w / length), static_cast<float>(x / length), static_cast<float>(y / length),
                       static_cast<float>(z / length));
  if (!std::isfinite(unit.w) || !std::isfinite(unit.x) || !std::isfinite(unit.y) || !std::isfinite(unit.z)) {
    RefuseCommand("a rotation that is not finite");
    return;
  }
  networkRotation.Set(unit);
}

}  // namespace velquor
