/*
 * Keeps an object's pose relative to its parent and works out world values on demand by walking up
 * the parent chain. World setters do the reverse, turning the given value into the parent's space
 * before storing it, so a moved parent carries its children without touching them. The tree is
 * linked both ways, through parent_ and the parent's children_, and SetParent changes both sides
 * together.
 */
#include "platform/runtime/Transform.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/GameObject.hpp"

namespace vq {

glm::vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

glm::quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

glm::vec3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  // The world lengths of this object's own axes (exact unless a parent's non-uniform
  // scale shears it, which a scale vector cannot express).
  const glm::mat4 m = localToWorld();
  // The columns are the axes after scaling, and their lengths carry no sign: a local scale of -2
  // under an unscaled parent reads as 2.
  return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

void Transform::SetPosition(const glm::vec3& worldPosition) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
}

void Transform::SetRotation(const glm::quat& worldRotation) {
  // Undoes world = parent * local; normalising keeps rounding from building up in the stored
  // rotation.
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * worldRotation) : worldRotation;
}

void Transform::SetPositionAndRotation(const glm::vec3& worldPosition, const glm::quat& worldRotation) {
  SetPosition(worldPosition);
  SetRotation(worldRotation);
}

glm::vec3 Transform::forward() const { return rotation() * kWorldForward; }
glm::vec3 Transform::up() const { return rotation() * kWorldUp; }
glm::vec3 Transform::right() const { return rotation() * kWorldRight; }

glm::mat4 Transform::localToWorld() const {
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorld() * local : local;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  const glm::vec3 inParent = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  // The outermost parent is undone first, then this object's offset, rotation and scale, the
  // reverse of TransformPoint. With position 10, scale 2 and no parent or rotation, world 14 gives
  // local 2. An axis scaled to zero can't be undone and gives 0.
  const glm::vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  const glm::vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
  auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
  return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
          safeDiv(unrotated.z, localScale_.z)};
}

glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return rotation() * local; }

void Transform::RotateLocal(const glm::vec3& axis, float degrees) {
  // Multiplying on the right turns about the object's own axes. The axis may have any length but
  // zero, as it is normalised.
  localRotation_ = glm::normalize(localRotation_ * glm::angleAxis(degrees * kDegToRad, glm::normalize(axis)));
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
  const glm::vec3 dir = worldPoint - position();
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, worldUp));
}

std::size_t Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(std::size_t index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  // Taken out before the index is applied, so the index counts the other siblings: moving A to 2
  // in A, B, C gives B, C, A. A larger index means last.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())), this);
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
  if (newParent == parent_ || newParent == this) return;
  if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
  // An object on its way out stays in the tree it dies with, and nothing joins a
  // dying tree: either would leave a live hierarchy pointing at freed memory.
  if (owner_.beingDestroyed() || (newParent && newParent->gameObject().beingDestroyed())) return;
  // Read before relinking, since all three go through the current parent_.
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const glm::vec3 worldScale = lossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPose) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // The scale that gives the same world lengths along this object's own axes.
    localScale_ = glm::vec3(1.0f);
    // With a local scale of one this reads what the parents contribute: a world scale of 3 under a
    // contribution of 2 stores 1.5.
    const glm::vec3 unit = lossyScale();
    auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : v; };
    localScale_ = {safeDiv(worldScale.x, unit.x), safeDiv(worldScale.y, unit.y), safeDiv(worldScale.z, unit.z)};
  }
  // Moving under or out of an inactive parent changes what is active.
  owner_.RefreshHierarchy();
}

// Takes the path one name per level, as in arm/hand. When a child matches but the rest isn't found
// below it, later siblings of the same name are tried too.
Transform* Transform::Find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Transform* child : children_) {
    if (child->gameObject().name() == head) {
      if (slash == std::string_view::npos) return child;
      if (Transform* found = child->Find(path.substr(slash + 1))) return found;
    }
  }
  return nullptr;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// An object counts as its own child here.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

}  // namespace vq
