// --aim nearest and the status line's enemy count: the nearest living enemy, seen
// from the local vehicle, on the host and on a client alike.
#include <gtest/gtest.h>

#include "EnemyAim.hpp"
#include "enemies/EnemyTestbed.hpp"

namespace velquor {
namespace {

TEST(EnemyAim, PointsAtTheNearestLivingEnemyOnEveryDevice) {
  vqtest::WaveSettings w;
  w.waves = false;
  w.clients = 1;
  vqtest::EnemyMatch m(w);
  ASSERT_TRUE(m.started);
  for (const auto& d : m.bed.devices()) {
    vq::Device::Scope scope(*d);
    EXPECT_EQ(app::LivingEnemies(*d), 0);
    EXPECT_FALSE(app::AimAtNearestEnemy(*d).has_value()) << "nothing to aim at";
  }
  // The enemies are placed relative to the host's vehicle, 6 units off along x and 12 along z, so
  // for the host the nearer one lies straight along +x.
  const glm::vec3 host = m.bed.LocalVehicle(m.host())->transform().position();
  EnemyAI* near = m.SpawnEnemy("Baby", host + glm::vec3(6, 0, 0), 50.0f, 0.0f);
  m.SpawnEnemy("Giant", host + glm::vec3(0, 0, 12), 50.0f, 0.0f);
  m.bed.StepFrames(10);
  {
    vq::Device::Scope scope(m.host());
    EXPECT_EQ(app::LivingEnemies(m.host()), 2);
    // The aim is a direction on the ground plane: its x is world x and its y is world z, so the
    // enemy at (6, 0, 0) gives about (1, 0).
    const auto aim = app::AimAtNearestEnemy(m.host());
    ASSERT_TRUE(aim.has_value());
    EXPECT_NEAR(aim->x, 1.0f, 0.02f);
    EXPECT_NEAR(aim->y, 0.0f, 0.02f);
    // Health is emptied on the host alone; the frames stepped next let the client learn of the
    // death before it is asked.
    near->health.Set(0.0f);
  }
  m.bed.StepFrames(10);
  for (const auto& d : m.bed.devices()) {
    SCOPED_TRACE(d->name());
    vq::Device::Scope scope(*d);
    EXPECT_EQ(app::LivingEnemies(*d), 1) << "a corpse is not counted";
    // Each device aims from its own vehicle, so the expected direction is worked out per device.
    // Two unit vectors have a dot product of 1 only when they point the same way; 1e-3 below that
    // allows about 2.6 degrees.
    const glm::vec3 from = m.bed.LocalVehicle(*d)->transform().position();
    const glm::vec3 giant = host + glm::vec3(0, 0, 12);
    const glm::vec2 expected = glm::normalize(glm::vec2(giant.x - from.x, giant.z - from.z));
    const auto aim = app::AimAtNearestEnemy(*d);
    ASSERT_TRUE(aim.has_value());
    EXPECT_NEAR(glm::dot(*aim, expected), 1.0f, 1e-3f);
  }
}

}  // namespace
}  // namespace velquor
