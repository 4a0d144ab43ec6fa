// A device whose link drops comes back to the same host: within the grace time it gets
// its own vehicle back (same network object, counters, down state, weapon, ammunition,
// health points), while it is away the vehicle stands still and out of play; after the
// grace time the vehicle is gone and coming back is a fresh join.
#include <gtest/gtest.h>

#include "core/PlayerDisconnect.hpp"
#include "enemies/EnemyAI.hpp"
#include "platform/ui/UiImage.hpp"
#include "round/DeathMenu.hpp"
#include "scenes/GunLayout.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/JoystickInstance.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerStats.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;
using RejoinState = vq::NetworkManager::RejoinState;

constexpr int kFramesPerSecond = 60;

template <class T>
T* On(vq::Device& device, std::uint32_t netId) {
  return NetTestbed::FindBehaviour<T>(device, netId);
}

struct Counters {
  int kills, downs, revives;
  bool operator==(const Counters&) const = default;
};
Counters CountersOf(vq::Device& device, std::uint32_t netId) {
  const PlayerStats* s = On<PlayerStats>(device, netId);
  return s ? Counters{s->kills.value(), s->downs.value(), s->revives.value()} : Counters{-1, -1, -1};
}

bool Accepted(vq::Device& device) {
  vq::Device::Scope scope(device);
  const PlayerDisconnect* check = PlayerDisconnect::Instance().get();
  return check && check->checkCompleted.value();
}

// The host and two clients; a capacity of four keeps the match waiting for players, so
// no wave comes and no ammunition is spent while the test looks on.
struct ThreeDevices {
  NetTestbed bed{vqtest::GameTestbedOptions(2)};
  vq::Device& host = bed.host();
  vq::Device& phone = bed.client(0);  // reachable as "client1"
  static constexpr const char* kPhoneAddress = "client1";

  bool Start() {
    vqtest::SetCapacity(bed, 4);
    return bed.StartAll() &&
           bed.StepUntil([&] { return Accepted(host) && Accepted(phone) && Accepted(bed.client(1)); });
  }
  RejoinState State() { return bed.Net(phone).rejoinState(); }
  void StepSeconds(double seconds) { bed.StepFrames(static_cast<int>(seconds * kFramesPerSecond)); }
};

TEST(Rejoin, BackWithinTheGraceTimeInTheSameVehicleElseAsANewPlayer) {
  struct Case {
    const char* what;
    double awaySeconds;
    bool downWhenCut;
    bool backInTheSameVehicle;
  };
  const Case cases[] = {
      {"away 10 s while down", 10.0, true, true},
      {"away 10 s while firing", 10.0, false, true},
      {"away 40 s", 40.0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ThreeDevices fixture;
    ASSERT_TRUE(fixture.Start());
    NetTestbed& bed = fixture.bed;
    vq::Device& host = fixture.host;
    vq::Device& phone = fixture.phone;
    const std::uint32_t id = bed.LocalVehicle(phone)->netId();

    // What the vehicle has been through: the host's counters and weapon, the phone's
    // own ammunition and health points.
    {
      vq::Device::Scope scope(host);
      PlayerStats& stats = *On<PlayerStats>(host, id);
      stats.kills.Set(7);
      stats.revives.Set(3);
      On<Shoot>(host, id)->weaponIndex.Set(2);
    }
    {
      vq::Device::Scope scope(phone);
      Shoot::Instance()->currentBullets = 123;
      Health::Instance()->TakeHealth(c.downWhenCut ? 100000 : 30);
      if (!c.downWhenCut) JoystickInstance::Instance()->isShootingPress = true;
    }
    ASSERT_TRUE(bed.StepUntil([&] {
      const Shoot* gun = On<Shoot>(host, id);
      const Health* health = On<Health>(host, id);
      return health && health->isDead.value() == c.downWhenCut && gun->weaponIndex.value() == 2 &&
             gun->shoot.value() == !c.downWhenCut && On<Shoot>(phone, id)->weaponIndex.value() == 2;
    }));
    const Counters before = CountersOf(host, id);
    EXPECT_EQ(before, (Counters{7, c.downWhenCut ? 1 : 0, 3}));

    bed.network().Unplug(ThreeDevices::kPhoneAddress);
    ASSERT_TRUE(bed.StepUntil([&] { return bed.Net(host).parkedCount() == 1; }, kFramesPerSecond));
    EXPECT_EQ(fixture.State(), RejoinState::Reconnecting);
    // Parked: still in the match everywhere, no longer firing, no target, and nobody's.
    const Player* parked = On<Player>(host, id);
    ASSERT_NE(parked, nullptr);
    EXPECT_TRUE(parked->away());
    EXPECT_FALSE(On<Shoot>(host, id)->shoot.value());
    fixture.StepSeconds(1.0);
    {
      // The phone says so: "Reconnecting..." and the wifi-error icon, though the
      // heartbeat that drives the icon otherwise is held inactive meanwhile.
      vq::Device::Scope scope(phone);
      const vq::UiImage* icon = phone.FindObject("WifiError")->GetComponent<vq::UiImage>();
      EXPECT_TRUE(icon->isActiveAndEnabled());
      EXPECT_GT(icon->colour.a, 0.5f);
      EXPECT_TRUE(phone.FindObject("ReconnectingLabel")->activeInHierarchy());
    }
    EXPECT_NE(On<Player>(bed.client(1), id), nullptr);
    EXPECT_FALSE(On<Shoot>(bed.client(1), id)->shoot.value());

    fixture.StepSeconds(c.awaySeconds - 1.0);
    bed.network().Replug(ThreeDevices::kPhoneAddress);
    if (c.backInTheSameVehicle) {
      ASSERT_TRUE(bed.StepUntil(
          [&] { return fixture.State() == RejoinState::Rejoined && bed.LocalVehicle(phone) && Accepted(phone); },
          3 * kFramesPerSecond));
      EXPECT_EQ(bed.LocalVehicle(phone)->netId(), id);
      EXPECT_EQ(bed.Net(host).parkedCount(), 0u);
      EXPECT_FALSE(On<Player>(host, id)->away());
      EXPECT_EQ(bed.Vehicles(host).size(), 3u);
      EXPECT_EQ(bed.Vehicles(phone).size(), 3u);
      for (vq::Device* d : {&host, &phone}) {
        SCOPED_TRACE(d->name());
        EXPECT_EQ(CountersOf(*d, id), before);
        EXPECT_EQ(On<Health>(*d, id)->isDead.value(), c.downWhenCut);
        EXPECT_EQ(On<Shoot>(*d, id)->weaponIndex.value(), 2);
      }
      vq::Device::Scope scope(phone);
      EXPECT_EQ(Shoot::Instance()->currentBullets, 123);
      EXPECT_EQ(Health::Instance()->currentHealth, c.downWhenCut ? 0 : 70);
      // The vehicle answers to its device again: its driving stick reaches the host.
      if (!c.downWhenCut) {
        JoystickInstance::Instance()->leftJoystick->inputVector = glm::vec2(0.0f, 1.0f);
        ASSERT_TRUE(bed.StepUntil([&] { return On<Player>(host, id)->syncInput.value().y > 0.5f; }, 30));
      }
    } else {
      // The host let the vehicle go at 30 s and the phone stopped trying.
      EXPECT_EQ(bed.Net(host).parkedCount(), 0u);
      EXPECT_EQ(On<Player>(host, id), nullptr);
      EXPECT_EQ(On<Player>(bed.client(1), id), nullptr);
      EXPECT_FALSE(bed.Net(phone).clientActive());
      EXPECT_TRUE(phone.log().Contains(vq::LogLevel::Warning, "Couldn't get back to host"));
      // Joining the same host again shows the old token, which holds nothing now.
      ASSERT_TRUE(bed.StartClient(0));
      ASSERT_TRUE(bed.StepUntil([&] { return bed.LocalVehicle(phone) && Accepted(phone); }, 3 * kFramesPerSecond));
      EXPECT_EQ(fixture.State(), RejoinState::Fresh);
      const std::uint32_t fresh = bed.LocalVehicle(phone)->netId();
      EXPECT_NE(fresh, id);
      EXPECT_EQ(CountersOf(host, fresh), (Counters{0, 0, 0}));
      EXPECT_FALSE(On<Health>(host, fresh)->isDead.value());
      EXPECT_EQ(On<Shoot>(host, fresh)->weaponIndex.value(), 0);
      vq::Device::Scope scope(phone);
      EXPECT_EQ(Shoot::Instance()->currentBullets, gun::kStartBullets);
    }
  }
}

// Two players; the other's vehicle is parked: an enemy right beside it goes for the
// host's vehicle instead, and when the host's goes down the round ends as if the
// parked vehicle were not there.
TEST(RejoinRound, AParkedVehicleIsNoTargetAndDoesNotKeepTheRoundGoing) {
  NetTestbed bed{vqtest::GameTestbedOptions(1)};
  vqtest::SetCapacity(bed, 2);
  ASSERT_TRUE(bed.StartAll());
  const std::uint32_t away = bed.LocalVehicle(bed.client(0))->netId();
  const std::uint32_t stayed = bed.LocalVehicle(bed.host())->netId();
  bed.network().Unplug("client1");
  ASSERT_TRUE(bed.StepUntil([&] { return bed.Net(bed.host()).parkedCount() == 1; }, kFramesPerSecond));
  {
    vq::Device::Scope scope(bed.host());
    const glm::vec3 beside = On<Player>(bed.host(), away)->transform().position() + glm::vec3(1.0f, 0.0f, 0.0f);
    vq::GameObject* enemy = bed.Net(bed.host()).SpawnFromTemplate("Normal", beside, glm::quat(1, 0, 0, 0));
    ASSERT_NE(enemy, nullptr);
    float sqrDistance = 0.0f;
    EXPECT_EQ(enemy->GetComponent<EnemyAI>()->ClosestLivingPlayer(sqrDistance), On<Player>(bed.host(), stayed));
    Health::Instance()->TakeHealth(100000);
    EXPECT_EQ(enemy->GetComponent<EnemyAI>()->ClosestLivingPlayer(sqrDistance), nullptr);
  }
  auto over = [&] {
    vq::Device::Scope scope(bed.host());
    const DeathMenu* screen = DeathMenu::instance().get();
    return screen && screen->isAllDead.value();
  };
  EXPECT_TRUE(bed.StepUntil(over, 3 * kFramesPerSecond));
  EXPECT_EQ(bed.Net(bed.host()).parkedCount(), 1u) << "the round ended before the grace time did";
}

}  // namespace
}  // namespace velquor
