// A host's frame in a full match allocates nothing once the match is under way: four
// vehicles driving, their commands, poses and replicated values flowing both ways.
// Enemies are kept out (making objects allocates, and is not a steady frame), and the
// first wave's banner has come and gone before the count starts.
#include <gtest/gtest.h>

#include <array>

#include "enemies/EnemySpawner.hpp"
#include "support/GameTestbed.hpp"
#include "support/alloc/AllocationCount.hpp"
#include "vehicle/Joystick.hpp"
#include "vehicle/JoystickInstance.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

TEST(HostFrameAllocation, AFourPlayerHostFrameWithEveryVehicleDrivingAllocatesNothing) {
  NetTestbed bed{vqtest::GameTestbedOptions(3)};
  vqtest::SetCapacity(bed, 4);
  ASSERT_TRUE(bed.StartAll());
  {
    vq::Device::Scope scope(bed.host());
    EnemySpawner* spawner = bed.host().FindComponent<EnemySpawner>();
    ASSERT_NE(spawner, nullptr);
    spawner->enemies.clear();  // waves come, empty
    spawner->interval = 1e6f;  // and the next one long after this test
  }
  // Each driver holds its stick a different way, so the vehicles turn, push into the
  // wall and slide along it rather than all doing the same.
  const std::array<glm::vec2, 4> sticks{{{0.6f, 0.8f}, {-1.0f, 0.0f}, {0.0f, -1.0f}, {0.7f, -0.7f}}};
  for (std::size_t i = 0; i < bed.devices().size(); ++i) {
    vq::Device::Scope scope(*bed.devices()[i]);
    JoystickInstance::Instance()->leftJoystick->inputVector = sticks[i];
  }
  // Five seconds: the first (empty) wave and its banner are over, and every buffer and
  // pool has reached its steady size.
  bed.StepFrames(300);

  const float dt = bed.options().frameTime;
  long hostAllocations = 0;
  constexpr int kFrames = 120;
  for (int f = 0; f < kFrames; ++f) {
    bed.network().Advance(dt);
    {
      vqtest::AllocationTrace trace;
      const long before = vqtest::AllocationCount();
      bed.host().Step(dt);
      hostAllocations += vqtest::AllocationCount() - before;
    }
    for (int c = 0; c < bed.clientCount(); ++c) bed.client(c).Step(dt);
  }
  EXPECT_EQ(hostAllocations, 0) << "allocations in " << kFrames
                                << " host frames (VELQUOR_ALLOC_TRACE=N prints the first N call stacks)";
  // The match was really being played: every vehicle is still there on the host.
  EXPECT_EQ(bed.Vehicles(bed.host()).size(), 4u);
}

}  // namespace
}  // namespace velquor
