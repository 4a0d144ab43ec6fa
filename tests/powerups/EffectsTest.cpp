// What each power-up does: weapons and ammunition, healing, the three bombs and the
// instant-kill period, and the drop a dying enemy leaves.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "PowerUpTestbed.hpp"
#include "platform/device/Vibration.hpp"
#include "powerups/PowerUpSpawner.hpp"
#include "progression/SettingsFlags.hpp"
#include "scenes/PowerUpLayout.hpp"
#include "vehicle/CameraShake.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/PlayerStats.hpp"

namespace velquor {
namespace {

using vqtest::PowerUpMatch;

TEST(Effects, AWeaponPickupSwitchesTheGunOnEveryDeviceAndFillsUpToTheMaximum) {
  struct Case {
    int before, after;
  };
  // The pickup adds 250 rounds: 400 + 250 is cut to the maximum of 500, while 100 + 250 = 350
  // fits.
  for (const Case c : {Case{400, 500}, Case{100, 350}}) {
    SCOPED_TRACE(c.before);
    PowerUpMatch m(2);
    ASSERT_TRUE(m.started);
    vq::Device& picker = m.bed.client(0);
    Shoot* gun = m.Own<Shoot>(picker);
    ASSERT_EQ(gun->maxBullets, 500);
    gun->currentBullets = c.before;
    // Placed on the client's vehicle, so that the client takes it by driving contact alone,
    // without a call from the test.
    PowerUps* hostPickup = m.SpawnPickup("PowerUp_Lightning", m.VehiclePosition(picker));
    ASSERT_TRUE(m.Replicated(hostPickup));
    ASSERT_TRUE(m.bed.StepUntil([&] { return !hostPickup->isAvailable.value(); }, 30));
    EXPECT_EQ(gun->currentBullets, c.after);
    EXPECT_EQ(gun->weaponIndex.value(), 2);
    // The picker's own gun has switched by now, but the other devices learn the index over the
    // network, so they get up to 30 frames to follow.
    ASSERT_TRUE(m.bed.StepUntil(
        [&] {
          for (const auto& d : m.bed.devices())
            if (m.On<Shoot>(*d, m.bed.LocalVehicle(picker))->weaponIndex.value() != 2) return false;
          return true;
        },
        30))
        << "every copy of the picker's gun fires lightning";
  }
}

TEST(Effects, TheHostRefusesAWeaponForAnotherVehicleOrOneTheGunLacksAndPickupCallsOnOtherThings) {
  PowerUpMatch m(1);
  ASSERT_TRUE(m.started);
  vq::Device& client = m.bed.client(0);
  {
    // Makes the client the current device, so the commands leave from it and the host sees them
    // come from connection 1.
    vq::Device::Scope scope(client);
    PowerUpsHandler* handler = m.Own<PowerUpsHandler>(client);
    handler->CmdSyncWeaponIndex(&m.bed.LocalVehicle(m.host())->gameObject(), 3);  // the host's vehicle
    handler->CmdSyncWeaponIndex(&m.bed.LocalVehicle(client)->gameObject(), 99);
    handler->CmdSyncBehavior(&m.bed.LocalVehicle(m.host())->gameObject());
    handler->CmdPlaySound(&m.bed.LocalVehicle(m.host())->gameObject());
  }
  // Gives the commands time to reach the host, and any wrongly accepted change time to come back
  // to the client.
  m.bed.StepFrames(20);
  EXPECT_EQ(m.Own<Shoot>(m.host())->weaponIndex.value(), 0);
  EXPECT_EQ(m.On<Shoot>(client, m.bed.LocalVehicle(m.host()))->weaponIndex.value(), 0);
  // Index 99 was sent for the client's own vehicle, so here the range check has to refuse it, not
  // the ownership check.
  EXPECT_EQ(m.HostCopyOf<Shoot>(client)->weaponIndex.value(), 0);
  for (const char* line : {"CmdSyncWeaponIndex from connection 1: it names", "weapon 99 is not one of the 7",
                           "CmdSyncBehavior from connection 1: \"Vehicle\" is not a pickup",
                           "CmdPlaySound from connection 1: \"Vehicle\" is not a pickup"})
    EXPECT_TRUE(m.host().log().Contains(vq::LogLevel::Warning, line)) << line;
}

TEST(Effects, HealingAddsFiftyUpToTheCapAndNothingWhileDown) {
  struct Case {
    int before;
    bool down;
    int after;
  };
  PowerUpMatch m(0);
  ASSERT_TRUE(m.started);
  vq::Device::Scope scope(m.host());
  Health* health = m.Own<Health>(m.host());
  // 80 + 50 = 130 is cut to 100, and 30 + 50 = 80 stays as it is. The last case is down at 0 and
  // must not be revived by the 50.
  for (const Case c : {Case{80, false, 100}, Case{30, false, 80}, Case{0, true, 0}}) {
    health->currentHealth = c.before;
    health->isDead.Set(c.down);
    m.Own<PowerUpsHandler>(m.host())->Heal();
    EXPECT_EQ(health->currentHealth, c.after) << c.before;
  }
}

// Enemies standing still at the given places, risen and ready to die.
std::vector<EnemyAI*> StillEnemies(PowerUpMatch& m, const std::vector<glm::vec3>& places) {
  std::vector<EnemyAI*> enemies;
  for (const glm::vec3& at : places) enemies.push_back(m.SpawnEnemy("Normal", at, 100.0f, 0.0f));
  m.bed.StepFrames(90);
  return enemies;
}

// A line of enemies ahead of `from`, 1 unit apart, the first `near` units away.
std::vector<glm::vec3> Line(glm::vec3 from, glm::vec3 direction, int count, float nearest) {
  std::vector<glm::vec3> places;
  // With a count of 7 and a nearest distance of 2.5, the places lie 2.5, 3.5 and so on up to 8.5
  // units away, so the index in the list is also the order of distance.
  for (int i = 0; i < count; ++i) places.push_back(from + direction * (nearest + static_cast<float>(i)));
  return places;
}

// Host time of each enemy's death (health 0), or a negative time for a survivor.
struct DeathTimes {
  std::vector<double> at;
  void Watch(vq::Device& host, const std::vector<EnemyAI*>& enemies) {
    // New entries start at -1, and entries that already exist keep their value, so repeated calls
    // preserve the times recorded earlier. Call it after each frame with the same list: a death is
    // stamped with the time of the call that first sees it.
    at.resize(enemies.size(), -1.0);
    for (std::size_t i = 0; i < enemies.size(); ++i)
      if (at[i] < 0.0 && enemies[i]->health.value() <= 0.0f) at[i] = host.clock().time();
  }
};

// Three quarters of seven is 5.25, and six are expected to die, so the share is rounded up. The
// enemies stand in order of distance, which leaves the last one alive.
TEST(Effects, AKillBombKillsTheNearestThreeQuartersOneByOneAndCreditsTheLastDamager) {
  PowerUpMatch m(1);
  ASSERT_TRUE(m.started);
  vq::Device& host = m.host();
  const std::vector<EnemyAI*> enemies = StillEnemies(m, Line(m.VehiclePosition(host), {0, 0, -1}, 7, 2.5f));
  PlayerStats* clientStats = m.HostCopyOf<PlayerStats>(m.bed.client(0));
  ASSERT_TRUE(m.ClaimNearby(host, "PowerUp_Bomb"));
  {
    vq::Device::Scope scope(host);
    // One point of damage does not kill, but it makes the client the last to have hurt this enemy.
    // The other five victims have no damager, so the client should end with exactly one kill and
    // the host with none.
    enemies[0]->TakeHealth(1.0f, clientStats);  // the client's hit: its kill
    m.Own<PowerUpsHandler>(host)->CmdBomb(nullptr);
  }
  const double sent = host.clock().time();
  const double frame = m.bed.options().frameTime;
  DeathTimes deaths;
  // 90 frames are 1.5 s, well past the sixth death at about 0.95 s, so a seventh kill would show
  // up too.
  for (int f = 0; f < 90; ++f) {
    m.bed.StepFrames(1);
    deaths.Watch(host, enemies);
  }
  for (int i = 0; i < 6; ++i) ASSERT_GT(deaths.at[static_cast<std::size_t>(i)], 0.0) << "enemy " << i;
  EXPECT_LT(deaths.at[6], 0.0) << "the farthest survives";
  EXPECT_GT(enemies[6]->health.value(), 0.0f);
  // 0.075 s apart after the first half second, from when the host ran the command.
  const double first = deaths.at[0] - sent;
  // The first kill comes one interval after the half second: 0.5 + 0.075 = 0.575 s. The sixth
  // comes at 0.5 + 6 x 0.075 = 0.95 s. Deaths are seen once a frame, hence the slack of up to two
  // frames on the late side.
  EXPECT_GE(first, 0.575 - 1e-6);
  EXPECT_LE(first, 0.575 + 2 * frame);
  // Spacing is measured from the first death, not from one death to the next, so rounding to whole
  // frames must not add up over the series.
  for (std::size_t i = 1; i < 6; ++i) EXPECT_NEAR(deaths.at[i] - deaths.at[0], 0.075 * static_cast<double>(i), frame);
  EXPECT_LE(deaths.at[5] - sent, 0.95 + 2 * frame);
  // A few more frames let the kill credit be counted before it is read.
  m.bed.StepFrames(5);
  EXPECT_EQ(clientStats->kills.value(), 1);
  EXPECT_EQ(m.Own<PlayerStats>(host)->kills.value(), 0) << "the picker gets no credit for a bomb's kills";
}

TEST(Effects, ASecondKillBombStopsTheFirstAndWorksOnTheEnemiesLeft) {
  PowerUpMatch m(0);
  ASSERT_TRUE(m.started);
  vq::Device& host = m.host();
  const std::vector<EnemyAI*> enemies = StillEnemies(m, Line(m.VehiclePosition(host), {0, 0, -1}, 7, 2.5f));
  PowerUpsHandler* handler = m.Own<PowerUpsHandler>(host);
  // One claimed bomb pickup for each of the two CmdBomb calls below.
  ASSERT_TRUE(m.ClaimNearby(host, "PowerUp_Bomb"));
  ASSERT_TRUE(m.ClaimNearby(host, "PowerUp_Bomb"));
  auto bomb = [&] {
    vq::Device::Scope scope(host);
    handler->CmdBomb(nullptr);
  };
  bomb();
  DeathTimes deaths;
  // Stops right after the first death, while the first bomb still has five enemies to go.
  ASSERT_TRUE(m.bed.StepUntil([&] {
    deaths.Watch(host, enemies);
    return deaths.at[0] > 0.0;
  }));
  m.bed.StepFrames(2);  // the first has died and left the living list
  bomb();
  const double second = host.clock().time();
  for (int f = 0; f < 90; ++f) {
    m.bed.StepFrames(1);
    deaths.Watch(host, enemies);
  }
  // The second copied six enemies and kills five of them: six dead in all, on its own
  // schedule (the first would have gone on 0.075 s later).
  int dead = 0;
  for (double t : deaths.at) dead += t > 0.0 ? 1 : 0;
  EXPECT_EQ(dead, 6);
  EXPECT_LT(deaths.at[6], 0.0);
  // The count of six cannot tell the two bombs apart, since the first alone would also have killed
  // six. The time can: the second enemy must wait the full 0.575 s from the second command, not
  // 0.075 s from the first death.
  EXPECT_GE(deaths.at[1] - second, 0.575 - 1e-6);
}

// Unlike a second bomb from the same player, a bomb from another player must not stop the one
// already running.
TEST(Effects, TwoPlayersBombsRunSideBySide) {
  PowerUpMatch m(1);
  ASSERT_TRUE(m.started);
  vq::Device& client = m.bed.client(0);
  // Four enemies off each vehicle's outer side: each bomb reaches its own four first.
  std::vector<glm::vec3> places = Line(m.VehiclePosition(m.host()), {-1, 0, 0}, 4, 3.0f);
  for (const glm::vec3& p : Line(m.VehiclePosition(client), {1, 0, 0}, 4, 3.0f)) places.push_back(p);
  const std::vector<EnemyAI*> enemies = StillEnemies(m, places);
  for (vq::Device* d : {&m.host(), &client}) ASSERT_TRUE(m.ClaimNearby(*d, "PowerUp_Bomb"));
  for (vq::Device* d : {&m.host(), &client}) {
    // Each command is sent with its own player's device current, both before the next frame runs.
    vq::Device::Scope scope(*d);
    m.Own<PowerUpsHandler>(*d)->CmdBomb(nullptr);
  }
  // Three quarters of eight is six: each bomb takes its own four and two of the other side's. If
  // one had stopped the other, at least two enemies would still stand.
  m.bed.StepFrames(90);
  // Each kills six of the eight; only both together leave none.
  for (EnemyAI* e : enemies) EXPECT_LE(e->health.value(), 0.0f);
}

TEST(Effects, AnIceBombRestartsAFreezeAndAPoisonBombPoisonsEveryone) {
  PowerUpMatch m(0);
  ASSERT_TRUE(m.started);
  vq::Device& host = m.host();
  const std::vector<EnemyAI*> enemies = StillEnemies(m, Line(m.VehiclePosition(host), {0, 0, -1}, 3, 3.0f));
  PowerUpsHandler* handler = m.Own<PowerUpsHandler>(host);
  ASSERT_TRUE(m.ClaimNearby(host, "PowerUp_IceBomb"));
  ASSERT_TRUE(m.ClaimNearby(host, "PowerUp_PoisonBomb"));
  {
    vq::Device::Scope scope(host);
    enemies[0]->SendEnemyState(EnemyAI::EnemyState::Frozen);
  }
  m.bed.StepFrames(90);  // 1.5 of its 2 seconds
  // The freeze must still be running here; otherwise the bomb would start a fresh one and the test
  // would not show a restart.
  ASSERT_TRUE(enemies[0]->isFrozen.value());
  {
    vq::Device::Scope scope(host);
    handler->CmdIceBomb(nullptr);
    handler->CmdPoisonBomb(nullptr);
  }
  // One more second makes 2.5 s since the first freeze but 1 s since the bomb, so an enemy still
  // frozen now owes it to the bomb.
  m.bed.StepFrames(60);  // past the first freeze's end
  EXPECT_TRUE(enemies[0]->isFrozen.value()) << "the bomb's freeze started the two seconds again";
  for (EnemyAI* e : enemies) {
    EXPECT_TRUE(e->isFrozen.value());
    EXPECT_TRUE(e->isPoison.value());
  }
  // About one second of the new freeze is left; the 120 frames allow two.
  EXPECT_TRUE(m.bed.StepUntil([&] { return !enemies[0]->isFrozen.value(); }, 120));
}

TEST(Effects, ABombWithNoEnemyStillExplodesAndShakesAndVibratesWhereTheSettingsSaySo) {
  PowerUpMatch m(1);
  ASSERT_TRUE(m.started);
  vq::Device& client = m.bed.client(0);
  // Settings belong to each device, so the same explosion can shake one screen and leave the other
  // still.
  client.Get<SettingsFlags>().ScreenShakeEnabled = true;
  client.Get<SettingsFlags>().VibrationEnabled = true;
  // The host's player has switched both off (the stored settings start on).
  m.host().Get<SettingsFlags>().ScreenShakeEnabled = false;
  m.host().Get<SettingsFlags>().VibrationEnabled = false;
  int motorRuns = 0;
  // Stands in for the device's motor: counts the run and returns true.
  vq::Vibration::Of(client).SetMotor([&] { return ++motorRuns, true; });
  const glm::vec3 at = m.VehiclePosition(client);
  PowerUps* hostPickup = m.SpawnPickup("PowerUp_Bomb", at);
  ASSERT_TRUE(m.Replicated(hostPickup));
  ASSERT_TRUE(m.bed.StepUntil([&] { return !hostPickup->isAvailable.value(); }, 30)) << "the client took it";
  auto explosion = [](vq::Device& d) { return d.FindObject("BombExplosion"); };
  ASSERT_TRUE(m.bed.StepUntil([&] { return explosion(m.host()) && explosion(client); }, 30));
  EXPECT_LT(glm::distance(explosion(client)->transform().position(), at), 1.5f);

  // CameraShake::Instance() gives the shake of the current device, so the client has to be current
  // for these checks, and the host for the ones after them.
  vq::Device::Scope scope(client);
  EXPECT_TRUE(CameraShake::Instance()->shaking());
  EXPECT_EQ(vq::Vibration::Of(client).requests(), 1);
  EXPECT_EQ(motorRuns, 1);
  vq::Device::Scope hostScope(m.host());
  EXPECT_FALSE(CameraShake::Instance()->shaking()) << "the host's settings are off";
  EXPECT_EQ(vq::Vibration::Of(m.host()).requests(), 0);
}

TEST(Effects, TheCameraShakeFadesInThenOutAndLeavesTheCameraWhereItWas) {
  PowerUpMatch m(0);
  ASSERT_TRUE(m.started);
  vq::Device::Scope scope(m.host());
  CameraShake& shake = *CameraShake::Instance();
  const glm::vec3 rest = shake.transform().localPosition();
  // The last two values are the fade-in and fade-out times: 0.25 + 4 = 4.25 s in all.
  shake.ShakeOnce(5.0f, 2.0f, 0.25f, 4.0f);
  float largest = 0.0f;
  // The first second covers the whole fade-in and the strongest part of the fade-out, so the
  // largest offset falls within it.
  for (int f = 0; f < 60; ++f) {
    m.bed.StepFrames(1);
    largest = std::max(largest, glm::length(shake.positionOffset()));
  }
  EXPECT_GT(largest, 0.05f);
  EXPECT_LT(largest, 5.0f * glm::length(CameraShake::kPositionInfluence));
  ASSERT_TRUE(m.bed.StepUntil([&] { return !shake.shaking(); }, 300)) << "over after about 4.25 s";
  // Compared exactly, not within a tolerance: even a tiny remainder would add up over many shakes
  // and move the camera.
  EXPECT_EQ(shake.transform().localPosition(), rest);
}

TEST(Effects, ASecondInstantKillStartsItsTenSecondsAgain) {
  PowerUpMatch m(0);
  ASSERT_TRUE(m.started);
  vq::Device& host = m.host();
  GameState& state = m.state(host);
  auto pickUp = [&] {
    ASSERT_TRUE(m.ClaimNearby(host, "PowerUp_InstantKill"));
    vq::Device::Scope scope(host);
    m.Own<PowerUpsHandler>(host)->CmdInstantKill();
  };
  pickUp();
  ASSERT_TRUE(m.bed.StepUntil([&] { return state.instantKill.value(); }, 5));
  // Eight of the ten seconds, so the first period is still on when the second pickup comes.
  m.bed.StepFrames(8 * 60);
  pickUp();
  // killTime counts up and stood near 8, so a value below 1 shows that the second pickup set it
  // back.
  ASSERT_TRUE(m.bed.StepUntil([&] { return state.killTime.value() < 1.0f; }, 5));
  const double again = host.clock().time();
  m.bed.StepFrames(9 * 60);
  EXPECT_TRUE(state.instantKill.value()) << "18 s after the first pickup, 9 after the second";
  ASSERT_TRUE(m.bed.StepUntil([&] { return !state.instantKill.value(); }, 120));
  // Ten seconds from the restart, within 0.05 s, which is three frames at 60 a second.
  EXPECT_NEAR(host.clock().time() - again, 10.0, 0.05);
}

TEST(Effects, ADyingEnemyLeavesItsDropAboveWhereItStoodUpright) {
  PowerUpMatch m(1);
  ASSERT_TRUE(m.started);
  vq::Device& host = m.host();
  PowerUpSpawner* spawner = nullptr;
  {
    vq::Device::Scope scope(host);
    spawner = PowerUpSpawner::instance().get();
  }
  // A single ticket takes chance out of the draw, so the drop is known in advance.
  spawner->randomProbabilities.assign(1, 0);  // every ticket names the first pickup
  const glm::vec3 at(6.0f, 0.0f, 6.0f);
  EnemyAI* enemy = StillEnemies(m, {at})[0];
  {
    vq::Device::Scope scope(host);
    enemy->transform().SetRotation(glm::angleAxis(glm::radians(70.0f), glm::vec3(0, 1, 0)));
    // Far more than the enemy's health, and with no damager, so the drop does not depend on a
    // player earning the kill.
    enemy->TakeHealth(1000.0f, nullptr);
  }
  ASSERT_TRUE(m.bed.StepUntil([&] { return spawner->drops == 1; }, 30));
  for (const auto& d : m.bed.devices()) {
    PowerUps* pickup = nullptr;
    // The host has the pickup first and a client gets its copy later, so the search is repeated
    // each frame; the lambda stores what it finds in pickup for the checks below.
    ASSERT_TRUE(m.bed.StepUntil([&] { return (pickup = d->FindComponent<PowerUps>()) != nullptr; }, 30));
    EXPECT_EQ(pickup->gameObject().name(), spawner->powerUpsPrefab[0]);
    EXPECT_EQ(pickup->powerUpType, PowerUps::PowerUpType::Ammo);
    // The bob lifts it by up to 2/3 from where it was placed.
    const glm::vec3 placed = enemy->transform().position() + powerup::kOffset;
    EXPECT_NEAR(pickup->transform().position().x, placed.x, 0.2f);
    EXPECT_NEAR(pickup->transform().position().z, placed.z, 0.2f);
    EXPECT_GE(pickup->transform().position().y, placed.y - 0.01f);
    const glm::vec3 up = pickup->transform().rotation() * glm::vec3(0, 1, 0);
    EXPECT_NEAR(up.y, 1.0f, 1e-4f) << "upright, whatever way the enemy faced";
  }
}

}  // namespace
}  // namespace velquor
