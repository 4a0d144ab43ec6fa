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

void SyncTransform::OnCmdSyncPosition(glm::vec3 position) {
  // The wire already refuses non-finite floats; a pose far outside the world would
  // still poison every copy and the host's physics.
  if (std::abs(position.x) > worldLimit || std::abs(position.y) > worldLimit || std::abs(position.z) > worldLimit) {
    device().log().Warning("SyncTransform: dropped a position outside the world");
    return;
  }
  networkPosition.Set(position);
}

void SyncTransform::OnCmdSyncRotation(glm::quat rotation) { networkRotation.Set(rotation); }

}  // namespace velquor
