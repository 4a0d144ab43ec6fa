// Steady-state physics steps do not allocate: contact lists and callback arguments
// reuse their storage.
#include "support/PhysicsFixture.hpp"
#include "support/alloc/AllocationCount.hpp"

namespace vqtest {
namespace {

struct Counter : vq::Component {
  int calls = 0;
  void OnCollisionStay(const vq::Collision&) override { ++calls; }
  void OnTriggerStay(vq::Collider&) override { ++calls; }
};

TEST_F(PhysicsTest, SteadyStateStepsDoNotAllocate) {
  StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
  StaticBox("Zone", {0, 0.5f, 0}, {30, 1, 30}, true);
  for (int i = 0; i < 20; ++i) {
    vq::GameObject& b = Ball("Ball" + std::to_string(i), {static_cast<float>(i) - 10.0f, 0.5f, 0});
    b.GetComponent<vq::Rigidbody>()->SetUseGravity(true);
    b.AddComponent<Counter>();
  }
  // Swept bodies too: some resting on the ground, touching it every step, and some
  // flying to and fro high above, cast every step.
  std::vector<vq::Rigidbody*> fliers;
  for (int i = 0; i < 10; ++i) {
    vq::GameObject& b = Ball("Swept" + std::to_string(i), {static_cast<float>(i) - 5.0f, 0.1f, 3}, 0.1f);
    auto* rb = b.GetComponent<vq::Rigidbody>();
    rb->SetSwept(true);
    rb->SetUseGravity(i % 2 == 0);
    if (i % 2 == 1) {
      b.transform().SetPosition({static_cast<float>(i) - 5.0f, 5.0f, 3});
      fliers.push_back(rb);
    }
  }
  for (int i = 0; i < 30; ++i) world().FixedStep(kStep);  // contacts settle, buffers grow
  ASSERT_GT(world().contactPairCount(), 20);
  std::vector<vq::Collider*> found;
  found.reserve(64);
  const long before = vqtest::AllocationCount();
  for (int i = 0; i < 50; ++i) {
    for (vq::Rigidbody* rb : fliers) rb->SetVelocity({0, 0, i % 20 < 10 ? 4.0f : -4.0f});
    world().FixedStep(kStep);
    world().OverlapSphere({0, 0, 0}, 3.0f, found);
    vq::RaycastHit hit;
    world().Raycast({0, 5, 0}, {0, -1, 0}, hit);
  }
  EXPECT_EQ(vqtest::AllocationCount() - before, 0);
  EXPECT_GT(device.FindComponent<Counter>()->calls, 50) << "the callbacks did run";
}

}  // namespace
}  // namespace vqtest
