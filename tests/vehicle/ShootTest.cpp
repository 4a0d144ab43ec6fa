/*
 * Drives the vehicle's gun through simulated devices and checks firing rhythm, ammunition, turret
 * heading, replication and what the host accepts. Tests write to a device's joystick state, step
 * the testbed frame by frame, then read the bullets and Shoot state that result. Singletons are
 * looked up under a Device::Scope, which selects the device they belong to. Solo tests use a host
 * without clients, while the multiplayer ones find copies of one gun across devices by its network
 * id.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/PlayerList.hpp"
#include "core/UIReferences.hpp"
#include "platform/net/NetworkTypes.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/net/RemoteCalls.hpp"
#include "scenes/GunLayout.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/Bullet.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/JoystickInstance.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor {
namespace {

using vq::testing::NetTestbed;

// Bullets made during the last frame: a bullet's first frame comes after the frame
// that fired it.
int NewBullets(vq::Device& device, bool* allLocal = nullptr, bool* noneLocal = nullptr) {
  // The flags are cleared here but never set, so the caller must start them at true. With no new
  // bullets they keep their value.
  int count = 0;
  for (Bullet* b : device.FindComponents<Bullet>()) {
    if (b->started()) continue;
    ++count;
    if (allLocal && !b->isLocalPlayer) *allLocal = false;
    if (noneLocal && b->isLocalPlayer) *noneLocal = false;
  }
  return count;
}

// The sticks keep these values until the next call, so one call holds the trigger across many
// frames. Leaving out the aim centres the right stick.
void HoldFire(vq::Device& device, bool held, glm::vec2 aim = glm::vec2(0.0f)) {
  vq::Device::Scope scope(device);
  JoystickInstance& sticks = *JoystickInstance::Instance();
  sticks.isShootingPress = held;
  sticks.rightJoystick->inputVector = aim;
}

Shoot* LocalGun(vq::Device& device) {
  vq::Device::Scope scope(device);
  return Shoot::Instance().get();
}

// A host alone; with capacity 1 it has all its players at once.
struct SoloGun : ::testing::Test {
  NetTestbed bed{testing::GameTestbedOptions(0)};
  Shoot* gun = nullptr;
  void SetUp() override {
    ASSERT_TRUE(bed.StartAll());
    gun = LocalGun(bed.host());
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the gun
    // without a null check.
    ASSERT_NE(gun, nullptr);
  }
  // Frames (from now) at which a volley left, over `frames` frames; each volley is
  // checked to hold one bullet per muzzle.
  std::vector<int> VolleyFrames(int frames) {
    // Frames are stepped singly because a bullet counts as new only until its own first frame; a
    // longer step would miss volleys.
    std::vector<int> at;
    for (int f = 0; f < frames; ++f) {
      bed.StepFrames(1);
      const int made = NewBullets(bed.host());
      if (made == 0) continue;
      EXPECT_EQ(made, static_cast<int>(gun->defaultGun.size())) << "frame " << f;
      at.push_back(f);
    }
    return at;
  }
};

TEST_F(SoloGun, FiresAVolleyEveryTwelveOrThirteenFramesAtSixtyFramesASecond) {
  ASSERT_FLOAT_EQ(gun->fireRate, 0.2f);
  // At 60 frames a second, 0.2 s is 12 frames, and the test allows one more for the frame on which
  // the timer crosses the limit. Even with gaps of 13, nine volleys span 8 * 13 = 104 frames,
  // which fits in the 130 stepped.
  HoldFire(bed.host(), true);
  const std::vector<int> volleys = VolleyFrames(130);
  ASSERT_GE(volleys.size(), 9u);
  for (std::size_t i = 1; i < volleys.size(); ++i) {
    const int gap = volleys[i] - volleys[i - 1];
    EXPECT_TRUE(gap == 12 || gap == 13) << "gap " << gap << " before volley " << i;
  }
}

TEST_F(SoloGun, SpendsOneUnitPerVolleyWhateverTheMuzzlesThenTheTriggerGoesOff) {
  ASSERT_EQ(gun->defaultGun.size(), 3u);
  ASSERT_EQ(gun->maxBullets, 500);
  // Ten units must give ten volleys, not ten bullets: with three muzzles, 30 bullets leave. Nine
  // gaps of at most 13 frames take 117, so the 200-frame cap just ends the loop if ammunition
  // stops falling.
  gun->currentBullets = 10;
  HoldFire(bed.host(), true);
  std::vector<int> volleys;
  for (int f = 0; f < 200 && gun->currentBullets > 0; ++f) {
    bed.StepFrames(1);
    if (NewBullets(bed.host()) > 0) volleys.push_back(f);
  }
  ASSERT_EQ(gun->currentBullets, 0);
  EXPECT_EQ(volleys.size(), 10u);
  // The volley that spent the last unit went out with the trigger on; the next frame
  // turns it off, and the fire flag stays held without effect.
  EXPECT_TRUE(gun->shoot.value());
  bed.StepFrames(1);
  EXPECT_FALSE(gun->shoot.value());
  // Sixty frames would hold at least four volleys if the gun could still fire.
  EXPECT_EQ(VolleyFrames(60).size(), 0u);
  vq::Device::Scope scope(bed.host());
  EXPECT_EQ(UIReferences::Instance()->BulletText->text, "0/500");
}

TEST_F(SoloGun, ADownedVehicleHoldingTheFireFlagReportsItsTriggerOff) {
  {
    vq::Device::Scope scope(bed.host());
    // The vehicle goes down before the fire flag is set and no frame runs in between, so no volley
    // can leave first and lower the count.
    Health::Instance()->TakeHealth(1000);
  }
  HoldFire(bed.host(), true);
  const int before = gun->currentBullets;
  EXPECT_EQ(VolleyFrames(60).size(), 0u);
  EXPECT_FALSE(gun->shoot.value());
  EXPECT_EQ(gun->currentBullets, before);
}

TEST_F(SoloGun, TheTurretTurnsTowardsTheAimAndStaysWhenTheStickIsReleased) {
  // The trigger is off, so this shows that aiming alone turns the turret. A unit forward vector
  // with x near 1 points along +x.
  HoldFire(bed.host(), false, {1.0f, 0.0f});
  bed.StepFrames(30);
  EXPECT_NEAR(gun->gun->transform().forward().x, 1.0f, 1e-3f);
  HoldFire(bed.host(), false, {0.0f, 0.0f});
  bed.StepFrames(30);
  EXPECT_NEAR(gun->gun->transform().forward().x, 1.0f, 1e-3f);
  // Volleys leave along the turret's heading.
  HoldFire(bed.host(), true);
  // The aim is centred again by the default argument, so the bullets' direction has to come from
  // the turret and not from the stick.
  bed.StepFrames(1);
  for (Bullet* b : bed.host().FindComponents<Bullet>()) EXPECT_NEAR(b->direction.x, 1.0f, 1e-3f);
}

TEST(GunBeforeEveryoneJoined, FiresButSpendsNothing) {
  NetTestbed bed{testing::GameTestbedOptions(0)};
  // Capacity is set before the start. With two places and a host alone, the player list cannot
  // fill during the test.
  testing::SetCapacity(bed, 2);
  ASSERT_TRUE(bed.StartAll());
  Shoot* gun = LocalGun(bed.host());
  HoldFire(bed.host(), true);
  int made = 0;
  for (int f = 0; f < 60; ++f) {
    bed.StepFrames(1);
    made += NewBullets(bed.host());
  }
  vq::Device::Scope scope(bed.host());
  ASSERT_FALSE(PlayerList::Instance()->allPlayersJoined.value());
  EXPECT_GT(made, 0);
  EXPECT_EQ(gun->currentBullets, gun::kStartBullets);
}

// Host and two clients.
struct ThreeGuns : ::testing::Test {
  NetTestbed bed{testing::GameTestbedOptions(2)};
  void SetUp() override {
    testing::SetCapacity(bed, 3);
    ASSERT_TRUE(bed.StartAll());
    // A successful start does not yet mean that everyone has joined, and ammunition is not spent
    // until then, so the tests wait for the host's flag.
    ASSERT_TRUE(bed.StepUntil([&] {
      vq::Device::Scope scope(bed.host());
      return PlayerList::Instance()->allPlayersJoined.value();
    }));
  }
};

TEST_F(ThreeGuns, ARemoteVehiclesVolleysAreDrawnOnEveryDeviceAndOnlyItsOwnerSpends) {
  vq::Device& owner = bed.client(0);
  Shoot* own = LocalGun(owner);
  ASSERT_NE(own, nullptr);
  const int start = own->currentBullets;
  HoldFire(owner, true, {1.0f, 0.0f});
  std::vector<int> made(bed.devices().size(), 0);
  std::vector<bool> allLocal(bed.devices().size(), true), noneLocal(bed.devices().size(), true);
  for (int f = 0; f < 90; ++f) {
    bed.StepFrames(1);
    for (std::size_t d = 0; d < bed.devices().size(); ++d) {
      // Fresh flags are used each frame and folded in below, because std::vector<bool> packs its
      // elements and cannot supply the bool pointers NewBullets takes.
      bool all = true, none = true;
      made[d] += NewBullets(*bed.devices()[d], &all, &none);
      allLocal[d] = allLocal[d] && all;
      noneLocal[d] = noneLocal[d] && none;
    }
  }
  EXPECT_LT(own->currentBullets, start);
  for (std::size_t d = 0; d < bed.devices().size(); ++d) {
    vq::Device& device = *bed.devices()[d];
    SCOPED_TRACE(device.name());
    // At 13 frames a volley, 90 frames have room for six or seven, so asking for five leaves slack
    // for the trigger to reach the other devices.
    EXPECT_GE(made[d], 15) << "at least five volleys of three";
    Shoot* copy = NetTestbed::FindBehaviour<Shoot>(device, own->netId());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->shoot.value());
    EXPECT_NEAR(copy->gun->transform().forward().x, 1.0f, 1e-2f) << "the turret follows the replicated aim";
    if (&device == &owner) {
      EXPECT_TRUE(allLocal[d]) << "the owner's own volleys are its local player's";
    } else {
      EXPECT_TRUE(noneLocal[d]) << "copies' volleys never report hits";
      EXPECT_EQ(copy->currentBullets, start) << "ammunition counts on the owner only";
    }
  }
}

TEST_F(ThreeGuns, ATriggerFromAConnectionThatDoesNotOwnTheVehicleChangesNothing) {
  Shoot* victim = LocalGun(bed.client(1));
  Shoot* hostCopy = NetTestbed::FindBehaviour<Shoot>(bed.host(), victim->netId());
  // Through the game's own sender: the other client has no authority over it.
  Shoot* otherCopy = NetTestbed::FindBehaviour<Shoot>(bed.client(0), victim->netId());
  {
    vq::Device::Scope scope(bed.client(0));
    // This attempt is stopped on the calling device, which is why the warning is looked for in
    // client 0's own log.
    otherCopy->CmdSyncShoot(true);
  }
  EXPECT_TRUE(bed.client(0).log().Contains(vq::LogLevel::Warning, "has no authority"));

  // A forged command from client 0's connection naming client 1's gun.
  vq::NetworkManager& hostNet = NetTestbed::Net(bed.host());
  vq::ConnectionId forger = vq::kNoConnection;
  // Skips the host's own connection and any without a player, then rejects the victim's owner.
  // With two clients, that leaves client 0.
  for (vq::ConnectionId c : hostNet.connections())
    if (c != vq::kLocalConnection && hostNet.playerOf(c) && hostNet.playerOf(c)->netId() != victim->netId()) forger = c;
  ASSERT_NE(forger, vq::kNoConnection);
  // The payload names its target by network id, behaviour index and call id, followed by the
  // call's arguments. The packet then puts the message id and a 16-bit payload length in front.
  vq::NetWriter payload;
  payload.WriteUInt32(victim->netId());
  payload.WriteUInt8(static_cast<std::uint8_t>(hostCopy->behaviourIndex()));
  payload.WriteUInt32(vq::RemoteCallRegistry::IdOf("Shoot", "CmdSyncShoot"));
  payload.WriteBool(true);
  vq::NetWriter packet;
  packet.WriteUInt8(static_cast<std::uint8_t>(vq::MessageId::Command));
  packet.WriteUInt16(static_cast<std::uint16_t>(payload.size()));
  packet.WriteBytes(payload.bytes());
  {
    vq::Device::Scope scope(bed.host());
    // Handing the packet straight to the host bypasses the sender's authority check, so the host's
    // own ownership check has to refuse it.
    hostNet.ReceiveOnServer(forger, packet.bytes());
  }
  EXPECT_TRUE(bed.host().log().Contains(vq::LogLevel::Warning, "does not own network id"));
  // These frames give a wrongly accepted trigger time to replicate; checking client 0's copy at
  // once could pass too early.
  bed.StepFrames(10);
  EXPECT_FALSE(hostCopy->shoot.value());
  EXPECT_FALSE(NetTestbed::FindBehaviour<Shoot>(bed.client(0), victim->netId())->shoot.value());
}

// A device's sticks reach the host at most length 1, pointing the way they were sent.
TEST_F(ThreeGuns, TheHostClampsBothSticksToLengthOne) {
  vq::Device& sender = bed.client(0);
  Shoot* gun = LocalGun(sender);
  Shoot* gunOnHost = NetTestbed::FindBehaviour<Shoot>(bed.host(), gun->netId());
  // The gun's network id also finds the Player, since both behaviours sit on the same networked
  // object.
  Player* playerOnHost = NetTestbed::FindBehaviour<Player>(bed.host(), gun->netId());
  struct Case {
    glm::vec2 sent;
    glm::vec2 stored;
  };
  // Length 0.5 passes unchanged, while (3, 4) has length 5 and becomes (0.6, 0.8). In the last two
  // cases the squared components exceed the float range, so a plain float length would be infinite
  // and dividing by it would give zero instead of a direction.
  const Case cases[] = {
      {{0.3f, -0.4f}, {0.3f, -0.4f}},
      {{3.0f, 4.0f}, {0.6f, 0.8f}},
      {{1e30f, -1e30f}, {0.70710678f, -0.70710678f}},
      {{-3e38f, 0.0f}, {-1.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("sent ({}, {})", c.sent.x, c.sent.y));
    {
      // A hostile device: its sticks say whatever it likes.
      vq::Device::Scope scope(sender);
      JoystickInstance::Instance()->leftJoystick->inputVector = c.sent;
      JoystickInstance::Instance()->rightJoystick->inputVector = c.sent;
    }
    // The sticks are read on the sender and their values travel to the host, so a few frames pass
    // before its copies are compared.
    bed.StepFrames(3);
    for (const glm::vec2 got : {gunOnHost->syncInput.value(), playerOnHost->syncInput.value()}) {
      EXPECT_NEAR(got.x, c.stored.x, 1e-5f);
      EXPECT_NEAR(got.y, c.stored.y, 1e-5f);
    }
  }
}

}  // namespace
}  // namespace velquor
