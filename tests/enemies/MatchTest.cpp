// A whole seeded match over the in-memory transport: a host and a client hold their
// sticks still and fire; the enemies rise in front of their guns.
#include <gtest/gtest.h>

#include "EnemyTestbed.hpp"
#include "core/UIReferences.hpp"
#include "vehicle/Joystick.hpp"
#include "vehicle/JoystickInstance.hpp"

namespace velquor {
namespace {

using vqtest::EnemyMatch;
using vqtest::kTableHeader;
using vqtest::WaveSettings;

void HoldSticks(vq::Device& device, glm::vec2 aim) {
  vq::Device::Scope scope(device);
  JoystickInstance* sticks = JoystickInstance::Instance().get();
  if (!sticks) return;
  sticks->rightJoystick->inputVector = aim;
  sticks->isShootingPress = true;
}

TEST(Match, WavesAdvanceKillsAreCreditedAndBothDevicesAgreeOnTheEnemiesLeft) {
  WaveSettings w;
  w.clients = 1;
  w.seed = 11;
  w.table = std::string(kTableHeader) + "3;10;2;10;2;10;1\n4;10;2;10;2;10;1\n4;10;2;10;2;10;1\n";
  w.rate = 0.4f;
  w.interval = 1.0f;
  w.enemies = {"Baby", "Normal", "Giant"};
  w.onlySpawnPointNear = glm::vec3(0.0f, 0.0f, -14.0f);  // straight ahead of the host's gun
  EnemyMatch m(w);
  ASSERT_TRUE(m.started);
  vq::Device& client = m.bed.client(0);
  const glm::vec3 rise(0.0f, 0.0f, -14.0f);
  auto aimFrom = [&](vq::Device& d) {
    const glm::vec3 at = m.bed.LocalVehicle(d)->transform().position();
    return glm::normalize(glm::vec2(rise.x - at.x, rise.z - at.z));
  };
  const glm::vec2 hostAim = aimFrom(m.host()), clientAim = aimFrom(client);

  int stableFrames = 0, compared = 0, last = -1;
  bool agreed = true;
  for (int frame = 0; frame < 4000 && m.state(m.host()).waves.value() < 3; ++frame) {
    HoldSticks(m.host(), hostAim);
    HoldSticks(client, clientAim);
    m.bed.StepFrames(1);
    // Once the count has held still for longer than a sync interval, the client's
    // replicated copy must say the same.
    const int now = m.state(m.host()).enemies.value();
    stableFrames = now == last ? stableFrames + 1 : 0;
    last = now;
    if (stableFrames == 15) {
      ++compared;
      if (m.state(client).enemies.value() != now) agreed = false;
      EXPECT_EQ(m.state(client).enemies.value(), now) << "frame " << frame;
    }
  }
  ASSERT_EQ(m.state(m.host()).waves.value(), 3) << "the first two waves were cleared";
  EXPECT_GT(compared, 2);
  EXPECT_TRUE(agreed);
  ASSERT_TRUE(m.bed.StepUntil([&] { return m.state(client).waves.value() == 3; }, 30));

  // Seven enemies made the first two waves; every one was shot, so every kill is credited.
  const int hostKills = m.Own<PlayerStats>(m.host())->kills.value();
  const int clientKills = m.HostCopyOf<PlayerStats>(client)->kills.value();
  EXPECT_EQ(hostKills + clientKills, 7);
  EXPECT_GT(hostKills, 0);
  EXPECT_TRUE(m.bed.StepUntil([&] { return m.Own<PlayerStats>(client)->kills.value() == clientKills; }, 30));
  vq::Device::Scope scope(client);
  EXPECT_EQ(UIReferences::Instance()->waveText->text, ":3") << "the client's banner follows the waves";
}

}  // namespace
}  // namespace velquor
