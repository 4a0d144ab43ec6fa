// Drawing a steady scene allocates nothing: meshes, materials, instance lists, the UI
// list and its text runs are all kept between frames.
#include <gtest/gtest.h>

#include "WindowedRunner.hpp"
#include "support/alloc/AllocationCount.hpp"
#include "support/GameTestbed.hpp"

namespace velquor {
namespace {

TEST(DrawAllocation, ASteadySceneDrawsWithoutAllocating) {
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(0)};
  ASSERT_TRUE(bed.StartAll());
  app::WindowedRunner runner(bed.host());
  std::string error;
  if (!runner.Open(error, /*hidden=*/true)) GTEST_SKIP() << "no display: " << error;
  for (int i = 0; i < 30; ++i) {
    bed.network().Advance(1.0f / 60.0f);
    runner.StepAndDraw(1.0f / 60.0f);
    runner.Present();
  }
  for (int i = 0; i < 3; ++i) runner.Draw();  // buffers reach their steady size
  const long before = vqtest::AllocationCount();
  for (int i = 0; i < 30; ++i) runner.Draw();
  EXPECT_EQ(vqtest::AllocationCount() - before, 0) << "allocations in 30 frames of drawing";
}

}  // namespace
}  // namespace velquor
