// Same inputs, same results: a scene stepped twice from the same start gives
// bit-identical poses, and a fixed scene gives the pinned poses on every build.
#include <cstdio>
#include <cstring>

#include "support/PhysicsFixture.hpp"

namespace vqtest {
namespace {

std::uint64_t HashPoses(vq::Device& device) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  for (vq::GameObject* o : device.objects()) {
    const glm::vec3 p = o->transform().position();
    const glm::quat q = o->transform().rotation();
    mix(&p, sizeof p);
    mix(&q, sizeof q);
  }
  return h;
}

// A pile of boxes and balls dropped into a walled pen, pushed about by a few drivers.
std::uint64_t RunScene(std::uint32_t seed, int steps) {
  vq::Device device("determinism", seed);
  device.log().SetEcho(false);
  vq::Device::Scope scope(device);
  auto box = [&](const glm::vec3& p, const glm::vec3& s) {
    vq::GameObject& o = device.CreateObject("Static");
    o.transform().SetPosition(p);
    o.AddComponent<vq::BoxCollider>(s);
  };
  box({0, -0.5f, 0}, {20, 1, 20});
  box({0, 1, 10}, {20, 2, 1});
  box({0, 1, -10}, {20, 2, 1});
  box({10, 1, 0}, {1, 2, 20});
  box({-10, 1, 0}, {1, 2, 20});
  for (int i = 0; i < 40; ++i) {
    vq::GameObject& o = device.CreateObject("Body");
    o.transform().SetPosition(
        {device.random().Range(-8.0f, 8.0f), device.random().Range(1.0f, 6.0f), device.random().Range(-8.0f, 8.0f)});
    o.transform().SetRotation(glm::angleAxis(device.random().Range(0.0f, 6.28f), glm::vec3(0, 1, 0)));
    if (i % 2)
      o.AddComponent<vq::BoxCollider>(glm::vec3(0.8f, 0.6f, 1.2f));
    else
      o.AddComponent<vq::SphereCollider>(0.4f);
    auto& rb = o.AddComponent<vq::Rigidbody>();
    rb.SetMass(device.random().Range(0.5f, 3.0f));
    rb.SetVelocity({device.random().Range(-3.0f, 3.0f), 0, device.random().Range(-3.0f, 3.0f)});
  }
  for (int i = 0; i < steps; ++i) device.Step(0.02f);
  return HashPoses(device);
}

TEST(PhysicsDeterminism, TheSameSceneSteppedTwiceGivesIdenticalPoses) {
  const std::uint64_t first = RunScene(7, 300);
  const std::uint64_t second = RunScene(7, 300);
  EXPECT_EQ(first, second);
  // The hash does tell scenes apart.
  EXPECT_NE(first, RunScene(8, 300));
}

TEST(PhysicsDeterminism, DevicesSideBySideDoNotDisturbEachOther) {
  // Two worlds in one process, stepped in lockstep, match a world stepped alone.
  const std::uint64_t alone = RunScene(3, 120);
  vq::Device other("other", 99);
  other.log().SetEcho(false);
  {
    vq::Device::Scope scope(other);
    vq::GameObject& o = other.CreateObject("Body");
    o.AddComponent<vq::SphereCollider>(1.0f);
    o.AddComponent<vq::Rigidbody>();
  }
  other.Step(0.02f);
  EXPECT_EQ(RunScene(3, 120), alone);
}

// FNV-1a over the bit patterns of every body's position and rotation, in creation
// order, and the trigger's event counts.
struct PoseHash {
  std::uint64_t value = 1469598103934665603ull;
  void Mix(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
  }
  void Mix(const vq::Rigidbody& rb) {
    const glm::vec3 p = rb.position();
    const glm::quat q = rb.rotation();
    const float floats[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
    Mix(floats, sizeof floats);
  }
};

// Boxes, spheres and capsules (and a body of two boxes) dropped with a tilt onto a
// ground with a mesh ramp, a kinematic sweeper pushing through them, two swept shots
// and a trigger zone on the floor; stepped with fixed steps only (no device clock).
class PinnedSceneTest : public PhysicsTest {
 protected:
  std::uint64_t Run() {
    vq::GameObject& ground = device.CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<vq::BoxCollider>(glm::vec3(30, 1, 30));
    vq::GameObject& ramp = device.CreateObject("Ramp");
    ramp.transform().SetPosition({-6, 0, 0});
    ramp.AddComponent<vq::MeshCollider>(std::vector<glm::vec3>{{-2, 0, -2}, {2, 0, -2}, {2, 2, 2}, {-2, 2, 2}},
                                        std::vector<int>{0, 2, 1, 0, 3, 2});
    vq::GameObject& zone = StaticBox("Zone", {2, 0.5f, 0}, {4, 1, 4}, /*trigger=*/true);
    auto& zoneLog = zone.AddComponent<EventRecorder>();

    std::vector<vq::Rigidbody*> bodies;
    auto drop = [&](const char* name, int i, auto addShape) {
      vq::GameObject& o = device.CreateObject(name);
      const float f = static_cast<float>(i);
      o.transform().SetPosition({-7.0f + 1.7f * f, 1.5f + 0.9f * f, 0.4f * std::sin(f)});
      o.transform().SetRotation(glm::angleAxis(0.3f + 0.7f * f, glm::normalize(glm::vec3(1, 2, 3))));
      addShape(o);
      vq::BodyDef def;
      def.mass = 1.0f + 0.5f * f;
      def.angularDrag = 0.1f;
      bodies.push_back(&o.AddComponent<vq::Rigidbody>(def));
    };
    int i = 0;
    for (int k = 0; k < 3; ++k) {
      drop("Box", i++, [](vq::GameObject& o) { o.AddComponent<vq::BoxCollider>(glm::vec3(0.8f, 0.5f, 1.1f)); });
      drop("Sphere", i++, [](vq::GameObject& o) { o.AddComponent<vq::SphereCollider>(0.45f).SetBounciness(0.3f); });
      drop("Capsule", i++, [](vq::GameObject& o) { o.AddComponent<vq::CapsuleCollider>(0.3f, 1.4f); });
    }
    drop("Pair", i++, [&](vq::GameObject& o) {
      o.AddComponent<vq::BoxCollider>(glm::vec3(0.6f));
      vq::GameObject& second = device.CreateObject("PairChild", &o);
      second.transform().SetLocalPosition({0.7f, 0, 0});
      second.AddComponent<vq::BoxCollider>(glm::vec3(0.6f));
    });
    vq::GameObject& sweeper = device.CreateObject("Sweeper");
    sweeper.transform().SetPosition({0, 0.5f, -6});
    sweeper.AddComponent<vq::BoxCollider>(glm::vec3(1, 1, 1));
    vq::BodyDef kinematic;
    kinematic.isKinematic = true;
    bodies.push_back(&sweeper.AddComponent<vq::Rigidbody>(kinematic));
    // Swept shots: one fired through the pile, one dropped onto the ramp.
    auto shot = [&](const glm::vec3& at, const glm::vec3& velocity, bool gravity) {
      vq::GameObject& o = device.CreateObject("Shot");
      o.transform().SetPosition(at);
      o.AddComponent<vq::SphereCollider>(0.1f);
      vq::BodyDef def;
      def.swept = true;
      def.useGravity = gravity;
      def.velocity = velocity;
      bodies.push_back(&o.AddComponent<vq::Rigidbody>(def));
    };
    shot({-9, 0.6f, 0.1f}, {6, 0, 0}, false);
    shot({-6.3f, 4, 0.7f}, {0.5f, 0, 0}, true);

    for (int step = 0; step < 240; ++step) {
      sweeper.transform().SetPosition(
          {-6.0f + 0.05f * static_cast<float>(step), 0.5f, 0.02f * static_cast<float>(step) - 3.0f});
      world().FixedStep(kStep);
    }
    PoseHash hash;
    for (const vq::Rigidbody* rb : bodies) hash.Mix(*rb);
    const int enters = zoneLog.Count("TriggerEnter Box") + zoneLog.Count("TriggerEnter Sphere") +
                       zoneLog.Count("TriggerEnter Capsule") + zoneLog.Count("TriggerEnter Pair") +
                       zoneLog.Count("TriggerEnter Sweeper");
    const int events = static_cast<int>(zoneLog.events.size());
    hash.Mix(&enters, sizeof enters);
    hash.Mix(&events, sizeof events);
    triggerEnters = enters;
    return hash.value;
  }
  int triggerEnters = 0;
};

// The poses of the scene above after 240 steps, as every build of this code gives them
// (debug with sanitizers and release alike).
constexpr std::uint64_t kPinnedPoseHash = 0xaa5fd1986e6b74ddull;

TEST_F(PinnedSceneTest, AFixedSceneGivesThePinnedPoses) {
  const std::uint64_t hash = Run();
  EXPECT_GT(triggerEnters, 0) << "the scene should send bodies through the zone";
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(hash));
  EXPECT_EQ(hash, kPinnedPoseHash)
      << "The pinned physics scene no longer ends in the same poses (hash " << hex << ").\n"
      << "The simulation's floating-point results changed: a compiler or its flags (-ffp-contract=off must stay),\n"
      << "a Bullet upgrade, or a change in how the world steps, orders pairs or applies drag and settings.\n"
      << "If that change is meant, check that the debug and release builds both print this same hash, then set\n"
      << "kPinnedPoseHash in " << __FILE__ << " to " << hex << " and say why in the commit.";
}

}  // namespace
}  // namespace vqtest
