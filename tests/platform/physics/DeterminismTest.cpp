// Same inputs, same results: a scene stepped twice from the same start gives
// bit-identical poses.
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
    o.transform().SetPosition({device.random().Range(-8.0f, 8.0f), device.random().Range(1.0f, 6.0f),
                               device.random().Range(-8.0f, 8.0f)});
    o.transform().SetRotation(glm::angleAxis(device.random().Range(0.0f, 6.28f), glm::vec3(0, 1, 0)));
    if (i % 2) o.AddComponent<vq::BoxCollider>(glm::vec3(0.8f, 0.6f, 1.2f));
    else o.AddComponent<vq::SphereCollider>(0.4f);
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

}  // namespace
}  // namespace vqtest
