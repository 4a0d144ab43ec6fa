#pragma once
// An object's place in the hierarchy: local position, rotation and scale relative to
// its parent, and the world pose derived from them.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string_view>
#include <vector>

#include "platform/runtime/MemoryPool.hpp"

namespace vq {

class GameObject;
class Device;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  // Local pose (relative to the parent).
  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const glm::vec3& p) { localPosition_ = p; }
  void SetLocalRotation(const glm::quat& r) { localRotation_ = r; }
  void SetLocalScale(const glm::vec3& s) { localScale_ = s; }

  // World pose.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  void SetPosition(const glm::vec3& worldPosition);
  void SetRotation(const glm::quat& worldRotation);
  void SetPositionAndRotation(const glm::vec3& worldPosition, const glm::quat& worldRotation);

  // World axes of this object: +z forward, +y up, +x right.
  glm::vec3 forward() const;
  glm::vec3 up() const;
  glm::vec3 right() const;

  glm::mat4 localToWorld() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const;

  // Rotates by `degrees` about `axis` in this object's own space (the engine's usual
  // Rotate): the local rotation becomes localRotation * angleAxis.
  void RotateLocal(const glm::vec3& axis, float degrees);
  void Translate(const glm::vec3& worldDelta) { SetPosition(position() + worldDelta); }
  void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = {0, 1, 0});

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Keeps the world pose unless `keepWorldPose` is false.
  void SetParent(Transform* newParent, bool keepWorldPose = true);
  using ChildList = std::vector<Transform*, PoolAllocator<Transform*>>;
  const ChildList& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  Transform* GetChild(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  // Position among the parent's children (0 without a parent); moving clamps to the end.
  std::size_t GetSiblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  // Direct child by object name, or a path "a/b/c" of names.
  Transform* Find(std::string_view path) const;
  Transform& root();
  bool IsChildOf(const Transform& ancestor) const;

 private:
  friend class Device;
  GameObject& owner_;
  Transform* parent_ = nullptr;
  ChildList children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
};

}  // namespace vq
