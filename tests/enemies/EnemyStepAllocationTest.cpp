// The host steps every living enemy every frame (up to a hundred of them): that step
// allocates nothing, path-finding refreshes and body switches included.
#include <gtest/gtest.h>

#include "EnemyTestbed.hpp"
#include "support/alloc/AllocationCount.hpp"

namespace velquor {
namespace {

TEST(EnemyStep, TheHostsPerFrameStepOfAnEnemyAllocatesNothing) {
  vqtest::WaveSettings w;
  w.waves = false;
  vqtest::EnemyMatch m(w);
  ASSERT_TRUE(m.started);
  std::vector<vq::Ref<EnemyAI>> enemies;
  for (int i = 0; i < 12; ++i)
    enemies.emplace_back(m.SpawnEnemy(i % 2 ? "Baby" : "Giant", {-15.0f + 2.5f * i, 0.0f, 18.0f}, 100.0f, 2.0f));
  ASSERT_TRUE(m.bed.StepUntil([&] { return enemies.back() && enemies.back()->initialized; }, 200));
  m.bed.StepFrames(30);  // chasing: every enemy has refreshed its path at least once

  vq::Device::Scope scope(m.host());
  const long before = vqtest::AllocationCount();
  for (int frame = 0; frame < 60; ++frame)
    for (const auto& e : enemies)
      if (EnemyAI* enemy = e.get()) enemy->Update();
  EXPECT_EQ(vqtest::AllocationCount() - before, 0) << "allocations in 60 steps of 12 enemies";
}

}  // namespace
}  // namespace velquor
