#pragma once
// A collision shape on a scene object. A collider on an object (or under an object)
// with a Rigidbody moves with that body; otherwise it is static. Trigger colliders do
// not push anything: they report what enters, stays in and leaves them.
//
// The object's layer (GameObject::layer) is the collider's physics layer and its tag
// is visible here, so callbacks can tell a "Player" from an "Enemy" or a "Building".
// Shape settings take effect at once; the object's scale is read when the collider is
// enabled (re-enable it after changing the scale).
#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/physics/PhysicsTypes.hpp"
#include "platform/runtime/Component.hpp"

class btCollisionShape;

namespace vq {

class PhysicsWorld;

class Collider : public Component {
 public:
  ~Collider() override;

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
  bool registered() const { return slot_ >= 0; }

  // Builds the shape at the given scale (the wrapper owns the result).
  virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const = 0;
  // Appends the surface as world-space triangles (for building a navigation mesh).
  virtual void AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Re-creates the shape in the world after a setting changed.
  void Refresh();
  // The object's world pose with the centre offset applied.
  glm::mat4 ShapeToWorld() const;

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  glm::vec3 center_{0.0f};
  float friction_ = 0.6f;
  float bounciness_ = 0.0f;
  int slot_ = -1;  // the world's handle for this collider
};

// Unit cube by default.
class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  explicit BoxCollider(const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f)) : size_(size) {
    SetCenter(center);
  }
  const glm::vec3& size() const { return size_; }
  void SetSize(const glm::vec3& size);
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
  void AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;

 private:
  glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
 public:
  SphereCollider() = default;
  explicit SphereCollider(float radius, const glm::vec3& center = glm::vec3(0.0f)) : radius_(radius) { SetCenter(center); }
  float radius() const { return radius_; }
  void SetRadius(float radius);
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
  void AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;

 private:
  float radius_ = 0.5f;
};

// Upright capsule (along the object's y axis): `height` is the full height, caps included.
class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() = default;
  CapsuleCollider(float radius, float height, const glm::vec3& center = glm::vec3(0.0f))
      : radius_(radius), height_(height) {
    SetCenter(center);
  }
  float radius() const { return radius_; }
  float height() const { return height_; }
  void SetRadius(float radius);
  void SetHeight(float height);
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
  void AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
};

// A triangle mesh in the object's space; static only (a mesh under a Rigidbody is
// treated as static with a warning).
class MeshCollider : public Collider {
 public:
  MeshCollider() = default;
  MeshCollider(std::vector<glm::vec3> vertices, std::vector<int> indices);
  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  void SetMesh(std::vector<glm::vec3> vertices, std::vector<int> indices);
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
  void AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;

 private:
  std::vector<glm::vec3> vertices_;
  std::vector<int> indices_;
};

}  // namespace vq
