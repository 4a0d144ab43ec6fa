// A host's frame in a full match allocates nothing once the match is under way: four
// vehicles driving, their commands, poses and replicated values flowing both ways.
// In combat (enemies chasing, every gun firing, bullets made and ended every frame) it
// allocates at most five times a frame: objects come and go, but their memory is
// recycled.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "enemies/EnemyAI.hpp"
#include "enemies/EnemySpawner.hpp"
#include "platform/net/NetworkManager.hpp"
#include "support/GameTestbed.hpp"
#include "support/alloc/AllocationCount.hpp"
#include "vehicle/Bullet.hpp"
#include "vehicle/Health.hpp"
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

TEST(HostFrameAllocation, AHostFrameInCombatAllocatesAtMostFiveTimesAFrame) {
  NetTestbed bed{vqtest::GameTestbedOptions(3)};
  vqtest::SetCapacity(bed, 4);
  ASSERT_TRUE(bed.StartAll());
  vq::Device& host = bed.host();
  {
    // No waves: forty enemies that bullets hit but cannot kill, round the middle.
    vq::Device::Scope scope(host);
    EnemySpawner* spawner = host.FindComponent<EnemySpawner>();
    ASSERT_NE(spawner, nullptr);
    const std::vector<std::string> templates = spawner->enemies;
    spawner->enemies.clear();
    spawner->interval = 1e6f;
    for (int i = 0; i < 40; ++i) {
      const float a = static_cast<float>(i) * 0.157f;
      const float r = 10.0f + static_cast<float>(i % 4) * 3.0f;
      vq::GameObject* o = host.Instantiate(templates[static_cast<std::size_t>(i) % templates.size()],
                                           {std::sin(a) * r, 0.0f, std::cos(a) * r});
      ASSERT_NE(o, nullptr);
      auto* ai = o->GetComponent<EnemyAI>();
      ai->health.Set(1e9f);
      ai->defaultSpeed = 2.0f;
      spawner->enemiesAlives.emplace_back(ai);
      vq::NetworkManager::Of(host).Spawn(*o);
    }
  }
  // Every vehicle drives its own way and fires all the time, its gun turning.
  const std::array<glm::vec2, 4> sticks{{{0.6f, 0.8f}, {-1.0f, 0.0f}, {0.0f, -1.0f}, {0.7f, -0.7f}}};
  auto drive = [&](int frame) {
    for (std::size_t i = 0; i < bed.devices().size(); ++i) {
      vq::Device::Scope scope(*bed.devices()[i]);
      JoystickInstance* joysticks = JoystickInstance::Instance().get();
      joysticks->leftJoystick->inputVector = sticks[i];
      const float aim = static_cast<float>(frame) * 0.05f + static_cast<float>(i);
      joysticks->rightJoystick->inputVector = {std::sin(aim), std::cos(aim)};
      joysticks->isShootingPress = true;
      // Kept on their wheels, so the fire goes on.
      if (Health* health = Health::Instance().get()) health->currentHealth = health->maxHealth;
    }
  };
  const float dt = bed.options().frameTime;
  for (int f = 0; f < 300; ++f) {  // the enemies rise and close in; every pool fills
    drive(f);
    bed.StepFrames(1);
  }
  auto newestBullet = [&] {
    std::uint64_t newest = 0;
    host.VisitComponents<Bullet>([&](const Bullet& b) {
      newest = std::max(newest, b.gameObject().id());
      return true;
    });
    return newest;
  };
  const std::uint64_t bulletsBefore = newestBullet();
  long hostAllocations = 0;
  constexpr int kFrames = 120;
  for (int f = 0; f < kFrames; ++f) {
    drive(300 + f);
    bed.network().Advance(dt);
    {
      vqtest::AllocationTrace trace;
      const long before = vqtest::AllocationCount();
      host.Step(dt);
      hostAllocations += vqtest::AllocationCount() - before;
    }
    for (int c = 0; c < bed.clientCount(); ++c) bed.client(c).Step(dt);
  }
  EXPECT_LE(hostAllocations, 5 * kFrames)
      << "allocations in " << kFrames << " host frames in combat (VELQUOR_ALLOC_TRACE=N prints the first N)";
  // It was combat: bullets were fired and ended all along, the enemies all there.
  int flying = 0, ended = 0;
  host.VisitComponents<Bullet>([&](const Bullet& b) {
    (b.ended() ? ended : flying) += 1;
    return true;
  });
  EXPECT_GT(newestBullet(), bulletsBefore);
  EXPECT_GT(flying, 20);
  EXPECT_GT(ended, 0);
  vq::Device::Scope scope(host);
  EXPECT_EQ(EnemySpawner::Instance()->enemiesAlives.size(), 40u);
}

}  // namespace
}  // namespace velquor
