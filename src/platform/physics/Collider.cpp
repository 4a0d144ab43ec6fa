/*
 * Keeps a collider's shape and surface settings and passes every real change on to the device's
 * PhysicsWorld. Enabling registers the collider there and disabling takes it out; between the two,
 * each setter stores its value and goes through Refresh, while outside that span it only stores.
 * The settings feed two separate outputs: CreateColliderShape builds the Bullet shape for a given
 * scale, and AppendWorldTriangles adds world-space triangles to a caller's shared buffers. Boxes
 * and meshes give their own geometry as triangles, spheres and capsules a box around them. Both
 * mesh paths skip the same bad triangles, so the two outputs agree on what exists.
 */
#include "platform/physics/Collider.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "ColliderShape.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "PhysicsWorldImpl.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {

Collider::Collider(Kind kind, const ColliderDef& def)
    : kind_(kind),
      isTrigger_(def.isTrigger),
      center_(def.center),
      friction_(def.friction),
      bounciness_(def.bounciness) {}

Collider::~Collider() = default;

// Registration waits until here because the constructors only fill fields; values set before
// enabling are therefore already in place when the world first sees the collider.
void Collider::OnEnable() { device().Get<PhysicsWorld>().RegisterCollider(*this); }

void Collider::OnDisable() {
  // Find can give null where OnEnable's Get hands back a reference, so a device without a world
  // leaves nothing to undo.
  if (PhysicsWorld* world = device().Find<PhysicsWorld>()) world->UnregisterCollider(*this);
}

// Every setter ends here after storing its value, since the world reads the collider back by
// reference. The registered() test comes first so that an unregistered collider never asks for its
// device.
void Collider::Refresh() {
  if (!registered()) return;
  if (PhysicsWorld* world = device().Find<PhysicsWorld>()) world->RefreshCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
  // An unchanged value returns early here and in the other setters, which makes setting the same
  // value every frame cheap: the world is not asked to refresh.
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  Refresh();
}

void Collider::SetCenter(const glm::vec3& center) {
  if (center == center_) return;
  center_ = center;
  Refresh();
}

void Collider::SetFriction(float friction) {
  if (friction == friction_) return;
  friction_ = friction;
  Refresh();
}

void Collider::SetBounciness(float bounciness) {
  if (bounciness == bounciness_) return;
  bounciness_ = bounciness;
  Refresh();
}

const std::string& Collider::tag() const { return gameObject().tag(); }
bool Collider::CompareTag(std::string_view tag) const { return gameObject().CompareTag(tag); }
int Collider::layer() const { return gameObject().layer(); }

// Goes through the world's slot table on each call instead of keeping a pointer. The result is
// null when the collider is unregistered, the world or slot is not found, or the slot has no body
// (a negative index).
Rigidbody* Collider::attachedRigidbody() const {
  if (!registered()) return nullptr;
  PhysicsWorld* world = device().Find<PhysicsWorld>();
  if (!world) return nullptr;
  const PhysicsWorldImpl& m = PhysicsWorldImpl::Of(*world);
  const PhysicsWorldImpl::ColliderSlot* slot = m.colliders.Find(slot_);
  return slot && slot->body >= 0 ? m.bodies[slot->body].rigidbody : nullptr;
}

// The centre is applied first, in local space, so the transform's scale and rotation act on it
// too: centre (0, 1, 0) under a scale of 2 lands 2 units along the object's up axis.
glm::mat4 Collider::ShapeToWorld() const { return glm::translate(transform().localToWorld(), center_); }

namespace {

// Appends the box [-half, half] under `toWorld` as 12 triangles facing outwards.
void AppendBox(const glm::mat4& toWorld, const glm::vec3& half, std::vector<glm::vec3>& vertices,
               std::vector<int>& indices) {
  // Indices must count from what the buffer already holds: with 20 vertices present, this box's
  // corners become 20 to 27.
  const int base = static_cast<int>(vertices.size());
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i pick the positive side on x, y and z; corner 5 (binary 101) is (+x, -y,
    // +z). The face table below relies on this numbering.
    const glm::vec3 corner((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
    vertices.push_back(glm::vec3(toWorld * glm::vec4(corner, 1.0f)));
  }
  // Faces as corner quads with their outward local normal.
  struct Face {
    int a, b, c, d;
    glm::vec3 normal;
  };
  static const Face faces[] = {
      {0, 1, 3, 2, {0, 0, -1}}, {4, 5, 7, 6, {0, 0, 1}},  {0, 2, 6, 4, {-1, 0, 0}},
      {1, 3, 7, 5, {1, 0, 0}},  {0, 1, 5, 4, {0, -1, 0}}, {2, 3, 7, 6, {0, 1, 0}},
  };
  // The plain 3x3 part is enough, without an inverse transpose: a box axis stays an edge leading
  // out of its face under any scale, and only the sign of the dot product is used.
  const glm::mat3 normalToWorld(toWorld);
  for (const Face& f : faces) {
    const glm::vec3& va = vertices[static_cast<std::size_t>(base + f.a)];
    const glm::vec3& vb = vertices[static_cast<std::size_t>(base + f.b)];
    const glm::vec3& vc = vertices[static_cast<std::size_t>(base + f.c)];
    const glm::vec3 n = glm::cross(vb - va, vc - va);
    // Winding is decided in world space, so a mirroring transform still gives outward faces.
    // Untransformed, face 0 1 3 2 has a cross product along +z against a normal of -z, so it flips
    // and yields 0 3 1 and 0 2 3.
    const bool flip = glm::dot(n, normalToWorld * f.normal) < 0.0f;
    const int q[4] = {f.a, f.b, f.c, f.d};
    const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& tri : order) {
      indices.push_back(base + q[tri[0]]);
      indices.push_back(base + q[flip ? tri[2] : tri[1]]);
      indices.push_back(base + q[flip ? tri[1] : tri[2]]);
    }
  }
}

// A triangle mesh shape that owns its triangles.
struct TriangleStore {
  std::unique_ptr<btTriangleMesh> mesh;
};
// Bullet keeps only a pointer to the triangle mesh and reads it while constructing its tree.
// Listing TriangleStore as the first base makes the mesh exist before that and outlive the Bullet
// shape on destruction; swapping the bases would break both.
class OwnedMeshShape : private TriangleStore, public btBvhTriangleMeshShape {
 public:
  explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> m)
      : TriangleStore{std::move(m)}, btBvhTriangleMeshShape(TriangleStore::mesh.get(), true) {}
};

}  // namespace

// ------------------------------------------------------------------ box

BoxCollider::BoxCollider(const BoxColliderDef& def) : Collider(Kind::Box, def), size_(def.size) {}

BoxCollider::BoxCollider(const glm::vec3& size, const glm::vec3& center)
    : Collider(Kind::Box, ColliderDef{}), size_(size) {
  // Nothing is registered yet, so this only stores the centre.
  SetCenter(center);
}

void BoxCollider::SetSize(const glm::vec3& size) {
  if (size == size_) return;
  size_ = size;
  Refresh();
}

void BoxCollider::AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const {
  AppendBox(ShapeToWorld(), size_ * 0.5f, vertices, indices);
}

// ------------------------------------------------------------------ sphere

SphereCollider::SphereCollider(const SphereColliderDef& def) : Collider(Kind::Sphere, def), radius_(def.radius) {}

SphereCollider::SphereCollider(float radius, const glm::vec3& center)
    : Collider(Kind::Sphere, ColliderDef{}), radius_(radius) {
  SetCenter(center);
}

void SphereCollider::SetRadius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  Refresh();
}

void SphereCollider::AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const {
  // The radius goes in as half extents, so the triangles also cover the corners outside the
  // sphere.
  AppendBox(ShapeToWorld(), glm::vec3(radius_), vertices, indices);
}

// ------------------------------------------------------------------ capsule

CapsuleCollider::CapsuleCollider(const CapsuleColliderDef& def)
    : Collider(Kind::Capsule, def), radius_(def.radius), height_(def.height) {}

CapsuleCollider::CapsuleCollider(float radius, float height, const glm::vec3& center)
    : Collider(Kind::Capsule, ColliderDef{}), radius_(radius), height_(height) {
  SetCenter(center);
}

void CapsuleCollider::SetRadius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  Refresh();
}

void CapsuleCollider::SetHeight(float height) {
  if (height == height_) return;
  height_ = height;
  Refresh();
}

void CapsuleCollider::AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const {
  // Height counts the caps, so half of it may not fall below the radius: radius 0.75 with height 1
  // gives a half height of 0.75, not 0.5.
  AppendBox(ShapeToWorld(), glm::vec3(radius_, std::max(height_ * 0.5f, radius_), radius_), vertices, indices);
}

// ------------------------------------------------------------------ mesh

MeshCollider::MeshCollider(MeshColliderDef def)
    : Collider(Kind::Mesh, def), vertices_(std::move(def.vertices)), indices_(std::move(def.indices)) {}

MeshCollider::MeshCollider(std::vector<glm::vec3> vertices, std::vector<int> indices)
    : Collider(Kind::Mesh, ColliderDef{}), vertices_(std::move(vertices)), indices_(std::move(indices)) {}

void MeshCollider::AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const {
  const glm::mat4 toWorld = ShapeToWorld();
  const int base = static_cast<int>(vertices.size());
  const int count = static_cast<int>(vertices_.size());
  // Every vertex is copied, used or not, so that base plus the original index stays correct.
  for (const glm::vec3& v : vertices_) vertices.push_back(glm::vec3(toWorld * glm::vec4(v, 1.0f)));
  // Testing i + 2 ignores one or two leftover indices and, being unsigned, does not wrap on an
  // empty list as size() - 2 would.
  for (std::size_t i = 0; i + 2 < indices_.size(); i += 3) {
    const int a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
    indices.push_back(base + a);
    indices.push_back(base + b);
    indices.push_back(base + c);
  }
}

// ------------------------------------------------------------------ Bullet shapes

namespace {

std::unique_ptr<btCollisionShape> BoxShape(const BoxCollider& box, const glm::vec3& scale) {
  // A flat or zero-sized side still gets a half extent of 0.001, and abs lets negative sizes or
  // scales through as their magnitude.
  const glm::vec3 half = glm::max(glm::abs(box.size() * scale) * 0.5f, glm::vec3(0.001f));
  auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
  // Bullet takes the margin out of the half extents, so it has to stay below the thinnest one: a
  // half extent of 0.01 gets a margin of 0.005, while 0.08 and above get 0.04.
  shape->setMargin(std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
  return shape;
}

std::unique_ptr<btCollisionShape> SphereShape(const SphereCollider& sphere, const glm::vec3& scale) {
  // A Bullet sphere has one radius, so the largest axis scale decides it.
  const float s = std::max(scale.x, std::max(scale.y, scale.z));
  return std::make_unique<btSphereShape>(std::max(0.001f, std::abs(sphere.radius()) * s));
}

std::unique_ptr<btCollisionShape> CapsuleShape(const CapsuleCollider& capsule, const glm::vec3& scale) {
  const float r = std::max(0.001f, std::abs(capsule.radius()) * std::max(scale.x, scale.z));
  const float h = std::abs(capsule.height()) * scale.y;
  // Bullet wants the cylinder part without its caps: radius 0.5 and height 2 leave 1. Scaled by 2
  // on x the radius is 1, nothing is left, and the capsule becomes a sphere.
  return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2.0f * r));
}

std::unique_ptr<btCollisionShape> MeshShape(const MeshCollider& meshCollider, const glm::vec3& scale) {
  const std::vector<glm::vec3>& vertices = meshCollider.vertices();
  const std::vector<int>& indices = meshCollider.indices();
  auto mesh = std::make_unique<btTriangleMesh>();
  const int count = static_cast<int>(vertices.size());
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;  // bad index: skip the triangle
    // Scale is baked into the vertices here, so the finished shape needs no scaling of its own.
    const glm::vec3 va = vertices[static_cast<std::size_t>(a)] * scale;
    const glm::vec3 vb = vertices[static_cast<std::size_t>(b)] * scale;
    const glm::vec3 vc = vertices[static_cast<std::size_t>(c)] * scale;
    mesh->addTriangle(btVector3(va.x, va.y, va.z), btVector3(vb.x, vb.y, vb.z), btVector3(vc.x, vc.y, vc.z));
  }
  // With no usable triangle there is nothing to build a tree over, so an empty shape that touches
  // nothing takes its place.
  if (mesh->getNumTriangles() == 0) return std::make_unique<btEmptyShape>();
  return std::make_unique<OwnedMeshShape>(std::move(mesh));
}

}  // namespace

// The result is never null, and the collider's centre is not part of it: whoever places the shape
// must add that offset. The casts rely on each subclass constructor passing its own Kind.
std::unique_ptr<btCollisionShape> CreateColliderShape(const Collider& collider, const glm::vec3& scale) {
  switch (collider.kind()) {
    case Collider::Kind::Box:
      return BoxShape(static_cast<const BoxCollider&>(collider), scale);
    case Collider::Kind::Sphere:
      return SphereShape(static_cast<const SphereCollider&>(collider), scale);
    case Collider::Kind::Capsule:
      return CapsuleShape(static_cast<const CapsuleCollider&>(collider), scale);
    case Collider::Kind::Mesh:
      return MeshShape(static_cast<const MeshCollider&>(collider), scale);
  }
  return std::make_unique<btEmptyShape>();
}

}  // namespace vq
