#pragma once
// A collision shape on a scene object. A collider on an object (or under an object)
// with a Rigidbody moves with that body; otherwise it is static. Trigger colliders do
// not push anything: they report what enters, stays in and leaves them.
//
// The object's layer (GameObject::layer) is the collider's physics layer and its tag
// is visible here, so callbacks can tell a "Player" from an "Enemy" or a "Building".
// Shape settings take effect at once; the object's scale is read when the collider is
// enabled (re-enable it after changing the scale).
//
// Each shape is made from its def (ColliderDef.hpp) or from its sizes alone.
#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "platform/physics/ColliderDef.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/SlotPool.hpp"

namespace vq {

class PhysicsWorld;

class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh };

  ~Collider() override;

  Kind kind() const { return kind_; }
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  // Offset of the shape from the object's origin, in the object's space.
  const glm::vec3& center() const { return center_; }
  void SetCenter(const glm::vec3& center);
  float friction() const { return friction_; }
  void SetFriction(float friction);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);

  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;
  int layer() const;
  // The body this collider moves with, or nullptr for a static collider.
  Rigidbody* attachedRigidbody() const;

  // Registered with the world (enabled on an active object).
  bool registered() const { return slot_.valid(); }

  // Appends the surface as world-space triangles (for building a navigation mesh).
  virtual void AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider(Kind kind, const ColliderDef& def);
  // Re-creates the shape in the world after a setting changed.
  void Refresh();
  // The object's world pose with the centre offset applied.
  glm::mat4 ShapeToWorld() const;

 private:
  friend class PhysicsWorld;
  Kind kind_;
  bool isTrigger_;
  glm::vec3 center_;
  float friction_;
  float bounciness_;
  SlotId slot_;  // the world's handle for this collider
};

// Unit cube by default.
class BoxCollider : public Collider {
 public:
  explicit BoxCollider(const BoxColliderDef& def = {});
  explicit BoxCollider(const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f));
  const glm::vec3& size() const { return size_; }
  void SetSize(const glm::vec3& size);
  void AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;

 private:
  glm::vec3 size_;
};

class SphereCollider : public Collider {
 public:
  explicit SphereCollider(const SphereColliderDef& def = {});
  explicit SphereCollider(float radius, const glm::vec3& center = glm::vec3(0.0f));
  float radius() const { return radius_; }
  void SetRadius(float radius);
  void AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;

 private:
  float radius_;
};

// Upright capsule (along the object's y axis): `height` is the full height, caps included.
class CapsuleCollider : public Collider {
 public:
  explicit CapsuleCollider(const CapsuleColliderDef& def = {});
  CapsuleCollider(float radius, float height, const glm::vec3& center = glm::vec3(0.0f));
  float radius() const { return radius_; }
  float height() const { return height_; }
  void SetRadius(float radius);
  void SetHeight(float height);
  void AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;

 private:
  float radius_;
  float height_;
};

// A triangle mesh in the object's space; static only (a mesh under a Rigidbody is
// treated as static with a warning).
class MeshCollider : public Collider {
 public:
  explicit MeshCollider(MeshColliderDef def = {});
  MeshCollider(std::vector<glm::vec3> vertices, std::vector<int> indices);
  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  void AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;

 private:
  std::vector<glm::vec3> vertices_;
  std::vector<int> indices_;
};

}  // namespace vq
