// One enemy at a time: whom it chases, when its body meets vehicles, contact damage,
// freezing, poison and who gets the kill.
#include <gtest/gtest.h>

#include <limits>

#include "EnemyTestbed.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {
namespace {

using vqtest::EnemyMatch;
using vqtest::WaveSettings;

// Steps simulated devices frame by frame and checks how an enemy reacts to what the test does to
// it. The first test builds a bare device by hand; the others start a match through OneEnemy and
// wait for their enemy to rise before they begin. Damage, states and health are changed inside a
// Device::Scope on the host, and effects that take time or cross to a client are read after
// further steps. Frame counts are turned into seconds with kFrame.
constexpr float kFrame = 1.0f / 60.0f;

TEST(EnemyChase, TheNearestLivingVehicleEarlierOnATieNeverADownedOne) {
  struct Case {
    const char* name;
    std::vector<glm::vec3> players;
    std::vector<bool> down;
    int expected;  // roster position, -1 for none
  };
  // In the tie all three vehicles are at squared distance 25, so only the roster order can decide.
  // In DownedIsSkipped the nearer vehicle, at 9, is passed over for the one at 100.
  const Case cases[] = {
      {"Nearest", {{10, 0, 0}, {3, 0, 0}, {-6, 0, 0}}, {false, false, false}, 1},
      {"TieGoesToTheEarlier", {{0, 0, 5}, {5, 0, 0}, {0, 0, -5}}, {false, false, false}, 0},
      {"DownedIsSkipped", {{10, 0, 0}, {3, 0, 0}}, {false, true}, 0},
      {"EveryoneDown", {{10, 0, 0}, {3, 0, 0}}, {true, true}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vq::Device device("bench", 3);
    vq::Device::Scope scope(device);
    device.log().SetEcho(false);
    device.CreateObject("PlayerList").AddComponent<PlayerList>();
    std::vector<Player*> players;
    for (std::size_t i = 0; i < c.players.size(); ++i) {
      vq::GameObject& o = device.CreateObject("Vehicle");
      o.transform().SetPosition(c.players[i]);
      auto& health = o.AddComponent<Health>();
      // Set before the first step, so a downed vehicle is already down when the roster is first
      // searched.
      health.isDead.Set(c.down[i]);
      auto& player = o.AddComponent<Player>();
      player.health = health;
      players.push_back(&player);
    }
    EnemyAI& enemy = device.CreateObject("Enemy").AddComponent<EnemyAI>();
    device.Step(kFrame);  // the vehicles join the roster
    // Starts at zero so that the infinity expected when nobody is left proves the call wrote the
    // distance even though it found no one.
    float sqr = 0.0f;
    Player* found = enemy.ClosestLivingPlayer(sqr);
    if (c.expected < 0) {
      EXPECT_EQ(found, nullptr);
      EXPECT_EQ(sqr, std::numeric_limits<float>::infinity());
    } else {
      EXPECT_EQ(found, players[static_cast<std::size_t>(c.expected)]);
      // The enemy is given no position and stands at the origin, so the squared distance is the
      // squared length of the vehicle's position: 9 for the one at {3, 0, 0}.
      EXPECT_FLOAT_EQ(sqr, vq::SqrLength(c.players[static_cast<std::size_t>(c.expected)]));
    }
  }
}

// A match in which the test's own enemies are the only ones. ref follows the latest one spawned,
// and because it is declared after m it is destroyed before the match.
struct OneEnemy {
  explicit OneEnemy(int clients = 0) : m(Settings(clients)) {}
  static WaveSettings Settings(int clients) {
    WaveSettings w;
    w.waves = false;
    w.clients = clients;
    return w;
  }
  // Waits up to 200 frames for the enemy to rise. A failed wait is recorded but does not stop the
  // test, and the pointer is null when the template could not be created, so callers assert on it.
  EnemyAI* Spawn(glm::vec3 at, float health, float speed) {
    EnemyAI* e = m.SpawnEnemy("Normal", at, health, speed);
    ref = e;
    EXPECT_TRUE(m.bed.StepUntil([&] { return ref && ref->initialized; }, 200)) << "the enemy rises";
    return e;
  }
  EnemyMatch m;
  vq::Ref<EnemyAI> ref;
};

TEST(EnemyChase, TheBodyMeetsVehiclesWithinTenUnitsExactly) {
  OneEnemy f;
  ASSERT_TRUE(f.m.started);
  // Ten units east of the enemy is open floor (a vehicle put inside a building would
  // be put back out of it).
  EnemyAI* enemy = f.Spawn({5, 0, 4}, 100.0f, 0.0f);
  ASSERT_NE(enemy, nullptr);
  Player* vehicle = f.m.Own<Player>(f.m.host());
  ASSERT_NE(vehicle, nullptr);
  vehicle->rb->SetKinematic(true);  // it stays where the test puts it
  // Goes in, out and in again, so the body has to switch in both directions and the limit itself
  // counts as near.
  for (const float offset : {10.0f, 10.001f, 10.0f}) {
    SCOPED_TRACE(offset);
    for (int i = 0; i < 40; ++i) {
      const glm::vec3 at = enemy->transform().position();
      vehicle->transform().SetPosition(at + glm::vec3(offset, 0.0f, 0.0f));
      // Makes sure rounding has not moved the vehicle off the limit: 10 squared must be exactly
      // 100 here, or the test would no longer be about the boundary. The other offset gives about
      // 100.02.
      if (offset == 10.0f) {
        ASSERT_EQ(vq::SqrDistance(vehicle->transform().position(), at), 100.0f);
      }
      f.m.bed.StepFrames(1);
    }
    EXPECT_EQ(enemy->rb->isKinematic(), offset > 10.0f);
  }
}

TEST(EnemyContact, HurtsOnlyTheTouchedVehiclesOwnDeviceAndAtMostEveryPoint85Seconds) {
  OneEnemy f(1);
  ASSERT_TRUE(f.m.started);
  vq::Device& client = f.m.bed.client(0);
  Health* own = f.m.Own<Health>(client);
  // Three healths are in play: the client's own, the host's copy of that same vehicle, and the
  // host's own vehicle. Only the first may drop.
  Health* hostCopy = f.m.HostCopyOf<Health>(client);
  Health* hostOwn = f.m.Own<Health>(f.m.host());
  ASSERT_TRUE(own && hostCopy && hostOwn);
  const int full = own->currentHealth;
  const glm::vec3 target = own->transform().position();
  // Points from the arena's origin to the vehicle along the floor, and puts the enemy 1.8 units
  // beyond it. The vehicle must not stand on the origin, where this vector has no direction.
  const glm::vec3 outward = glm::normalize(glm::vec3(target.x, 0.0f, target.z));
  EnemyAI* enemy = f.Spawn(glm::vec3(target.x, 0.0f, target.z) + outward * 1.8f, 1000.0f, 1.5f);
  ASSERT_NE(enemy, nullptr);

  std::vector<int> hitFrames;
  int last = full;
  for (int frame = 0; frame < 300; ++frame) {
    f.m.bed.StepFrames(1);
    if (own->currentHealth < last) {
      // Each drop must be one hit's worth, so two hits landing in the same frame would fail.
      EXPECT_EQ(last - own->currentHealth, enemy->damage);
      hitFrames.push_back(frame);
      last = own->currentHealth;
    }
  }
  ASSERT_GE(hitFrames.size(), 2u) << "the enemy reaches the vehicle and keeps hitting";
  // At the 0.85 seconds of the test's name, hits must be at least 51 frames apart. The small
  // tolerance absorbs rounding when frames are multiplied by kFrame.
  for (std::size_t i = 1; i < hitFrames.size(); ++i)
    EXPECT_GE((hitFrames[i] - hitFrames[i - 1]) * kFrame, EnemyAI::kContactInterval - 1e-4f);
  // The host touched the client's vehicle too, but left its health to its own device.
  EXPECT_EQ(hostCopy->currentHealth, full);
  EXPECT_EQ(hostOwn->currentHealth, full);
}

TEST(EnemyStates, AFreshFreezeRestartsTheWholeTwoSecondsAtHalfSpeed) {
  OneEnemy f(1);
  ASSERT_TRUE(f.m.started);
  EnemyAI* enemy = f.Spawn({0, 0, 15}, 1000.0f, 3.0f);
  ASSERT_NE(enemy, nullptr);
  EnemyAI* copy = f.m.CopyOf(f.m.bed.client(0), enemy);
  ASSERT_NE(copy, nullptr);
  auto freeze = [&] {
    vq::Device::Scope scope(f.m.host());
    enemy->SendEnemyState(EnemyAI::EnemyState::Frozen);
  };
  freeze();
  int frames = 0;
  bool refrozen = false, slowThroughout = true, clientSawIt = false;
  // The limit of 400 frames ends the loop for an enemy that never thaws, and the time check below
  // then fails.
  while (frames < 400) {
    f.m.bed.StepFrames(1);
    ++frames;
    // The second freeze comes 1.5 s into the first, so the thaw is due at 3.5 s, about frame 210.
    // A freeze that did not restart would end near 120, and one that added its time near 240.
    if (!refrozen && frames == 90) {
      freeze();
      refrozen = true;
    }
    clientSawIt = clientSawIt || copy->isFrozen.value();
    // The first two frames are skipped because the state has not arrived yet and would look like a
    // thaw. Leaving before the speed check keeps the frame of the thaw, when the speed is back to
    // 3, out of slowThroughout.
    if (frames > 2 && !enemy->isFrozen.value()) break;
    if (frames > 2) slowThroughout = slowThroughout && enemy->currentDefaultSpeed == 1.5f;
  }
  // Frozen from the RPC's arrival (a frame after the call) to 2 s after the second.
  EXPECT_NEAR(frames * kFrame, 1.5f + EnemyAI::kFrozenSeconds, 3.5f * kFrame);
  EXPECT_TRUE(slowThroughout);
  EXPECT_EQ(enemy->currentDefaultSpeed, 3.0f);
  EXPECT_TRUE(clientSawIt);
  EXPECT_TRUE(f.m.bed.StepUntil([&] { return !copy->isFrozen.value(); }, 30)) << "the client thaws too";
  EXPECT_FALSE(copy->frozenParticle->isPlaying());
}

TEST(EnemyStates, APoisoningTakesAtMostSixPointsOverThreeSeconds) {
  OneEnemy f;
  ASSERT_TRUE(f.m.started);
  EnemyAI* enemy = f.Spawn({0, 0, 15}, 100.0f, 0.0f);
  ASSERT_NE(enemy, nullptr);
  {
    vq::Device::Scope scope(f.m.host());
    enemy->SendEnemyState(EnemyAI::EnemyState::Poison);
  }
  f.m.bed.StepFrames(2);
  EXPECT_TRUE(enemy->isPoison.value());
  EXPECT_TRUE(f.m.bed.StepUntil([&] { return !enemy->isPoison.value(); }, 240));
  const float lost = 100.0f - enemy->health.value();
  // The health has to end between 94 and 95.
  EXPECT_GE(lost, 5.0f);
  EXPECT_LE(lost, 6.0f);
  f.m.bed.StepFrames(60);
  EXPECT_EQ(enemy->health.value(), 100.0f - lost) << "no tick after the poison ends";
}

TEST(EnemyKills, APoisonKillCreditsTheLastHitterAndInstantKillKillsOnAnyHit) {
  OneEnemy f(1);
  ASSERT_TRUE(f.m.started);
  vq::Device& client = f.m.bed.client(0);
  PlayerStats* first = f.m.Own<PlayerStats>(f.m.host());
  PlayerStats* last = f.m.HostCopyOf<PlayerStats>(client);
  ASSERT_TRUE(first && last);

  // Two hits of 1 leave one of the 3 points, so neither hit kills and the poison has to.
  EnemyAI* poisoned = f.Spawn({0, 0, 15}, 3.0f, 0.0f);
  ASSERT_NE(poisoned, nullptr);
  {
    vq::Device::Scope scope(f.m.host());
    poisoned->TakeHealth(1.0f, first);
    poisoned->SendEnemyState(EnemyAI::EnemyState::Poison);
  }
  f.m.bed.StepFrames(6);
  {
    vq::Device::Scope scope(f.m.host());
    // This player hits after the poison was started by the other one, so the credit must follow
    // the last hit and not whoever poisoned the enemy.
    poisoned->TakeHealth(1.0f, last);
  }
  ASSERT_TRUE(f.m.bed.StepUntil([&] { return poisoned->isDead; }, 120)) << "the poison finishes it";
  EXPECT_EQ(last->kills.value(), 1);
  EXPECT_EQ(first->kills.value(), 0);
  // The kill is counted on the host's copy of the stats first and reaches the client's own a
  // little later, hence the wait.
  PlayerStats* clientsOwn = f.m.Own<PlayerStats>(client);
  EXPECT_TRUE(f.m.bed.StepUntil([&] { return clientsOwn->kills.value() == 1; }, 30)) << "the kill reaches its device";

  // Further damage to a dead enemy changes nothing else: one kill, one death.
  {
    vq::Device::Scope scope(f.m.host());
    poisoned->TakeHealth(5.0f, first);
  }
  f.m.bed.StepFrames(5);
  EXPECT_EQ(first->kills.value(), 0);

  EnemyAI* tough = f.Spawn({0, 0, 18}, 500.0f, 0.0f);
  ASSERT_NE(tough, nullptr);
  {
    vq::Device::Scope scope(f.m.host());
    // Stays on for the rest of the match, so it has to come after the poison part, where the first
    // hit would otherwise have killed outright.
    f.m.state(f.m.host()).instantKill.Set(true);
    tough->TakeHealth(1.0f, first);
  }
  // The health is gone as soon as the call returns, while the death is checked after two more
  // frames.
  EXPECT_EQ(tough->health.value(), 0.0f);
  f.m.bed.StepFrames(2);
  EXPECT_TRUE(tough->isDead);
  EXPECT_EQ(first->kills.value(), 1);
}

}  // namespace
}  // namespace velquor

namespace velquor {
namespace {

// The host moves the enemy; a client's copy follows the published pose.
TEST(EnemyPose, AClientsCopyFollowsTheHostsEnemy) {
  OneEnemy f(1);
  ASSERT_TRUE(f.m.started);
  EnemyAI* enemy = f.Spawn({-20, 0, 20}, 1000.0f, 3.0f);
  ASSERT_NE(enemy, nullptr);
  EnemyAI* copy = f.m.CopyOf(f.m.bed.client(0), enemy);
  ASSERT_NE(copy, nullptr);
  const glm::vec3 start = enemy->transform().position();
  // Two seconds at speed 3 allow up to 6 units. The copy must end within 1 unit of an enemy that
  // moved more than 3, so a copy left at the start would fail.
  f.m.bed.StepFrames(120);
  const glm::vec3 now = enemy->transform().position();
  EXPECT_GT(glm::distance(now, start), 3.0f) << "the host's enemy walks";
  EXPECT_LT(glm::distance(copy->transform().position(), now), 1.0f) << "the copy keeps up";
  EXPECT_FALSE(copy->ai->enabled()) << "only the host's agent moves the enemy";
}

}  // namespace
}  // namespace velquor

namespace velquor {
namespace {

// The health bar shows while the enemy is hurt and turns to face the camera every
// frame, however the enemy turns; hidden, it waits, and shows again on the next hit.
TEST(EnemyLooks, TheHealthBarFacesTheCameraEachTimeItShows) {
  OneEnemy f;
  ASSERT_TRUE(f.m.started);
  EnemyAI* enemy = f.Spawn({0, 0, 15}, 100.0f, 0.0f);
  ASSERT_NE(enemy, nullptr);
  vq::Device& host = f.m.host();
  const vq::Camera* camera = vq::Camera::Main(host);
  ASSERT_NE(camera, nullptr);
  EnemyLook* look = enemy->enemyLook.get();
  ASSERT_NE(look, nullptr);
  vq::GameObject& bar = *look->healthBar;
  auto facesCamera = [&] {
    const glm::quat a = bar.transform().rotation(), b = camera->transform().rotation();
    // A quaternion and its negative are the same rotation, so the sign is dropped. The threshold
    // allows about 1.6 degrees between bar and camera.
    return std::abs(glm::dot(a, b)) > 0.9999f;
  };
  auto setHealth = [&](float value) {
    vq::Device::Scope scope(host);
    enemy->health.Set(value);
  };
  auto turn = [&](float degrees) {
    enemy->transform().SetRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)));
  };
  f.m.bed.StepFrames(3);
  EXPECT_FALSE(bar.activeInHierarchy()) << "unhurt: no bar";
  // Hurt, healed, hurt again: each time the bar shows it is turned, and keeps turning.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Health goes to 90 and then 80, with the enemy turned to 70 and then 110 degrees, so the
    // second showing cannot pass on a rotation left over from the first.
    setHealth(90.0f - 10.0f * static_cast<float>(round));
    turn(70.0f + 40.0f * static_cast<float>(round));
    f.m.bed.StepFrames(1);
    ASSERT_TRUE(bar.activeInHierarchy());
    EXPECT_TRUE(facesCamera()) << "turned in the frame it shows";
    turn(-50.0f);
    f.m.bed.StepFrames(1);
    EXPECT_TRUE(facesCamera()) << "and in every frame after";
    setHealth(100.0f);
    f.m.bed.StepFrames(1);
    EXPECT_FALSE(bar.activeInHierarchy()) << "healed: hidden";
    // Turns the enemy while the bar is hidden, so the bar has to be turned afresh when it next
    // shows.
    turn(10.0f);
    f.m.bed.StepFrames(2);
  }
}

}  // namespace
}  // namespace velquor
