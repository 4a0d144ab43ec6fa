// Bodies and colliders made from a def move exactly as ones set up with the setters,
// and a def left alone gives the engine's defaults.
#include <cstring>
#include <functional>

#include "support/PhysicsFixture.hpp"

namespace vqtest {
namespace {

// Equality compares raw bytes, so two runs match only if all seven floats agree bit for bit. This
// is stricter than comparing values: 0.0 and -0.0 would count as different. It relies on the two
// members lying next to each other with no padding.
struct Pose {
  glm::vec3 position;
  glm::quat rotation;
  bool operator==(const Pose& o) const { return std::memcmp(this, &o, sizeof(Pose)) == 0; }
};

// A ground, a ramp and one tilted body dropped on them; the body's pose after a second.
// `make` adds the body's collider and Rigidbody to the object.
Pose DropOne(const std::function<void(vq::GameObject&)>& make) {
  // Each call builds its own device and scene, so two calls differ only in what `make` does. The
  // pose is returned by value because the device and its objects end with the call.
  vq::Device device("defs");
  device.log().SetEcho(false);
  // Declared after the device, so the scope ends before the device is destroyed.
  vq::Device::Scope scope(device);
  vq::GameObject& ground = device.CreateObject("Ground");
  // The box is 1 thick and centred at -0.5, which puts the ground's top face at y = 0.
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<vq::BoxCollider>(glm::vec3(20, 1, 20));
  vq::GameObject& ramp = device.CreateObject("Ramp");
  ramp.transform().SetPosition({3, 0, 0});
  // 0.4 radians about z lifts the half beyond x = 3 out of the ground and sinks the other half
  // into it.
  ramp.transform().SetRotation(glm::angleAxis(0.4f, glm::vec3(0, 0, 1)));
  ramp.AddComponent<vq::BoxCollider>(glm::vec3(4, 0.2f, 4));
  vq::GameObject& o = device.CreateObject("Body");
  o.transform().SetPosition({2.5f, 2.0f, 0.3f});
  o.transform().SetRotation(glm::angleAxis(0.5f, glm::normalize(glm::vec3(1, 1, 0))));
  // The object is already placed and turned here, so both ways of making the components start from
  // the same pose.
  make(o);
  vq::PhysicsWorld& world = device.Get<vq::PhysicsWorld>();
  for (int i = 0; i < 50; ++i) world.FixedStep(0.02f);
  // Dereferenced unchecked: `make` must have left a Rigidbody on the object.
  const vq::Rigidbody& rb = *o.GetComponent<vq::Rigidbody>();
  return {rb.position(), rb.rotation()};
}

TEST(BodyDef, EachSettingActsAsItsSetterDoes) {
  struct Case {
    const char* name;
    std::function<void(vq::BodyDef&)> fill;
    // Applied to a body added with default settings, before the first step.
    std::function<void(vq::Rigidbody&)> set;
  };
  const Case cases[] = {
      {"mass and drags",
       [](vq::BodyDef& d) {
         d.mass = 3.0f;
         d.drag = 0.8f;
         d.angularDrag = 0.4f;
       },
       [](vq::Rigidbody& rb) {
         rb.SetMass(3.0f);
         rb.SetDrag(0.8f);
         rb.SetAngularDrag(0.4f);
       }},
      {"no gravity", [](vq::BodyDef& d) { d.useGravity = false; }, [](vq::Rigidbody& rb) { rb.SetUseGravity(false); }},
      {"kinematic", [](vq::BodyDef& d) { d.isKinematic = true; }, [](vq::Rigidbody& rb) { rb.SetKinematic(true); }},
      {"swept and upright",
       [](vq::BodyDef& d) {
         d.detection = vq::CollisionDetectionMode::Continuous;
         d.constraints = vq::kFreezeRotation | vq::kFreezePositionZ;
       },
       [](vq::Rigidbody& rb) {
         rb.SetCollisionDetectionMode(vq::CollisionDetectionMode::Continuous);
         rb.SetConstraints(vq::kFreezeRotation | vq::kFreezePositionZ);
       }},
      {"thrown",
       [](vq::BodyDef& d) {
         d.velocity = {-4.0f, 3.0f, 1.0f};
         d.angularVelocity = {0.0f, 5.0f, 1.0f};
       },
       [](vq::Rigidbody& rb) {
         rb.SetVelocity({-4.0f, 3.0f, 1.0f});
         rb.SetAngularVelocity({0.0f, 5.0f, 1.0f});
       }},
      {"out-of-range values are clamped",
       [](vq::BodyDef& d) {
         // Negative input goes in by both routes. The test checks that they end alike, not which
         // value the clamp gives.
         d.mass = -2.0f;
         d.drag = -1.0f;
         d.angularDrag = -3.0f;
       },
       [](vq::Rigidbody& rb) {
         rb.SetMass(-2.0f);
         rb.SetDrag(-1.0f);
         rb.SetAngularDrag(-3.0f);
       }},
  };
  for (const Case& c : cases) {
    const Pose fromDef = DropOne([&](vq::GameObject& o) {
      o.AddComponent<vq::BoxCollider>(glm::vec3(0.6f, 0.4f, 1.0f));
      vq::BodyDef def;
      // The def is fresh for each case, so every field that `fill` leaves alone keeps its default.
      c.fill(def);
      o.AddComponent<vq::Rigidbody>(def);
    });
    const Pose fromSetters = DropOne([&](vq::GameObject& o) {
      // The collider goes on before the body, in the same order as on the def route, so the order
      // of creation cannot cause a difference.
      o.AddComponent<vq::BoxCollider>(glm::vec3(0.6f, 0.4f, 1.0f));
      c.set(o.AddComponent<vq::Rigidbody>());
    });
    // The message prints only x and y, so a failure in z or rotation alone can show equal numbers.
    EXPECT_TRUE(fromDef == fromSetters) << c.name << ": def at " << fromDef.position.x << "," << fromDef.position.y
                                        << ", setters at " << fromSetters.position.x << "," << fromSetters.position.y;
  }
}

TEST(ColliderDef, EachShapeAndSettingActsAsItsSetterDoes) {
  struct Case {
    const char* name;
    std::function<void(vq::GameObject&)> fromDef;
    std::function<void(vq::GameObject&)> fromSetters;
  };
  const Case cases[] = {
      {"box with centre, friction and bounce",
       [](vq::GameObject& o) {
         vq::BoxColliderDef d;
         d.size = {0.8f, 0.5f, 1.2f};
         d.center = {0.1f, 0.2f, 0.0f};
         d.friction = 0.1f;
         d.bounciness = 0.5f;
         o.AddComponent<vq::BoxCollider>(d);
       },
       [](vq::GameObject& o) {
         auto& c = o.AddComponent<vq::BoxCollider>(glm::vec3(0.8f, 0.5f, 1.2f), glm::vec3(0.1f, 0.2f, 0.0f));
         c.SetFriction(0.1f);
         c.SetBounciness(0.5f);
       }},
      {"sphere",
       [](vq::GameObject& o) {
         vq::SphereColliderDef d;
         d.radius = 0.35f;
         d.friction = 0.9f;
         o.AddComponent<vq::SphereCollider>(d);
       },
       [](vq::GameObject& o) { o.AddComponent<vq::SphereCollider>(0.35f).SetFriction(0.9f); }},
      {"capsule",
       [](vq::GameObject& o) {
         vq::CapsuleColliderDef d;
         d.radius = 0.3f;
         d.height = 1.5f;
         d.bounciness = 0.2f;
         o.AddComponent<vq::CapsuleCollider>(d);
       },
       [](vq::GameObject& o) { o.AddComponent<vq::CapsuleCollider>(0.3f, 1.5f).SetBounciness(0.2f); }},
      {"a trigger pushes nothing",
       [](vq::GameObject& o) {
         // The small solid sphere is what lands. The zone's radius of 2 already reaches the ramp,
         // whose face is about 1.94 from the start point, so a solid zone would disturb the fall.
         o.AddComponent<vq::SphereCollider>(0.4f);
         vq::SphereColliderDef zone;
         zone.isTrigger = true;
         zone.radius = 2.0f;
         o.AddComponent<vq::SphereCollider>(zone);
       },
       [](vq::GameObject& o) {
         o.AddComponent<vq::SphereCollider>(0.4f);
         o.AddComponent<vq::SphereCollider>(2.0f).SetTrigger(true);
       }},
      {"defaults",
       [](vq::GameObject& o) {
         o.AddComponent<vq::BoxCollider>(vq::BoxColliderDef{});
         // This case adds its own body, so a default BodyDef is compared with a body made without
         // one.
         o.AddComponent<vq::Rigidbody>(vq::BodyDef{});
       },
       [](vq::GameObject& o) {
         o.AddComponent<vq::BoxCollider>();
         o.AddComponent<vq::Rigidbody>();
       }},
  };
  for (const Case& c : cases) {
    auto withBody = [](const std::function<void(vq::GameObject&)>& make) {
      // Captures `make` by copy, since the returned function runs after the parameter's own scope.
      return [make](vq::GameObject& o) {
        make(o);
        // Shape cases bring no body, and DropOne needs one. The check avoids adding a second in
        // the defaults case.
        if (!o.GetComponent<vq::Rigidbody>()) o.AddComponent<vq::Rigidbody>();
      };
    };
    const Pose fromDef = DropOne(withBody(c.fromDef));
    const Pose fromSetters = DropOne(withBody(c.fromSetters));
    EXPECT_TRUE(fromDef == fromSetters) << c.name << ": def at " << fromDef.position.x << "," << fromDef.position.y
                                        << ", setters at " << fromSetters.position.x << "," << fromSetters.position.y;
  }
}

TEST_F(PhysicsTest, AMeshColliderFromItsDefIsTheSameSurface) {
  // A slope 6 wide, rising from y = 0 at z = -3 to y = 1 at z = 3.
  const std::vector<glm::vec3> vertices{{-3, 0, -3}, {3, 0, -3}, {3, 1, 3}, {-3, 1, 3}};
  const std::vector<int> indices{0, 2, 1, 0, 3, 2, 0, 1, 9};  // the last triangle is bad and skipped
  vq::MeshColliderDef def;
  def.vertices = vertices;
  def.indices = indices;
  def.friction = 0.3f;
  vq::GameObject& fromDef = device.CreateObject("FromDef");
  auto& a = fromDef.AddComponent<vq::MeshCollider>(def);
  vq::GameObject& fromSetters = device.CreateObject("FromSetters");
  // The surfaces span x from -3 to 3 and from 7 to 13, so each ray can meet only its own.
  fromSetters.transform().SetPosition({10, 0, 0});
  auto& b = fromSetters.AddComponent<vq::MeshCollider>(vertices, indices);
  b.SetFriction(0.3f);
  EXPECT_EQ(a.vertices(), b.vertices());
  EXPECT_EQ(a.indices(), b.indices());
  EXPECT_EQ(a.friction(), b.friction());
  // Rays find both surfaces at the same height.
  vq::RaycastHit ha, hb;
  // At z = 1.5 the slope is at (1.5 + 3) / 6 = 0.75. No step has run, so the query must already
  // see colliders that were just added.
  ASSERT_TRUE(world().Raycast({0, 5, 1.5f}, {0, -1, 0}, ha));
  ASSERT_TRUE(world().Raycast({10, 5, 1.5f}, {0, -1, 0}, hb));
  EXPECT_EQ(ha.collider, &a);
  EXPECT_EQ(hb.collider, &b);
  EXPECT_FLOAT_EQ(ha.point.y, hb.point.y);
}

}  // namespace
}  // namespace vqtest
