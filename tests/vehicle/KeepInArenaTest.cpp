// Vehicles stay in the arena: nothing in a match brings one out (a teammate driving
// through it at speed, a wall at full speed), and one found outside all the same is
// put back on the nearest free point of the floor by its owning device.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "scenes/ArenaLayout.hpp"
#include "scenes/VehicleTemplate.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/Bullet.hpp"
#include "vehicle/JoystickInstance.hpp"
#include "vehicle/KeepInArena.hpp"
#include "vehicle/Player.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

struct Match {
  explicit Match(int players) : bed(vqtest::GameTestbedOptions(players - 1)) {
    vqtest::SetCapacity(bed, players);
    started = bed.StartAll();
  }
  vq::GameObject& Vehicle(vq::Device& owner) { return bed.LocalVehicle(owner)->gameObject(); }
  KeepInArena& Keeper(vq::Device& owner) { return *Vehicle(owner).GetComponent<KeepInArena>(); }
  void Place(vq::Device& owner, glm::vec3 at) {
    vq::Device::Scope scope(owner);
    Vehicle(owner).transform().SetPosition(at);
    Vehicle(owner).GetComponent<vq::Rigidbody>()->SetVelocity(glm::vec3(0.0f));
  }
  glm::vec3 At(vq::Device& owner) { return Vehicle(owner).transform().position(); }
  // On the floor, with the body's middle in no wall or building.
  bool OnTheFloor(vq::Device& device, glm::vec3 at) {
    vq::Device::Scope scope(device);
    return arena::kVehicleFloor.Contains(at) &&
           !device.Get<vq::PhysicsWorld>().CheckSphere(at + VehicleTuning::kCollider.center, 0.05f, arena::kSolidMask,
                                                       vq::QueryTriggers::Ignore);
  }
  NetTestbed bed;
  bool started = false;
};

TEST(KeepInArena, AVehicleFoundOutsideIsPutBackOnTheNearestFreePointOfTheFloor) {
  Match m(2);
  ASSERT_TRUE(m.started);
  vq::Device& owner = m.bed.client(0);
  const float wall = arena::kHalfSize;
  const arena::BuildingSpec& building = arena::kBuildings[0];
  const struct Case {
    const char* what;
    glm::vec3 at;
    glm::vec3 nearTo;  // the put-back point lies within `within` of this
    float within;
  } cases[] = {
      {"beyond the west wall", {-wall - 6.0f, 0.05f, 5.0f}, {-wall + 1.5f, 0.0f, 5.0f}, 1.0f},
      {"inside the west wall", {-wall - 1.0f, 0.05f, -5.0f}, {-wall + 1.5f, 0.0f, -5.0f}, 1.0f},
      {"fallen far below the floor beyond the wall", {-wall - 6.0f, -600.0f, 0.0f}, {-wall + 1.5f, 0.0f, 0.0f}, 1.0f},
      {"sunk into the ground", {0.0f, -2.0f, 12.0f}, {0.0f, 0.0f, 12.0f}, 0.5f},
  };
  int putBacks = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.Place(owner, c.at);
    m.bed.StepFrames(3);
    EXPECT_EQ(m.Keeper(owner).putBacks, ++putBacks);
    const glm::vec3 back = m.At(owner);
    EXPECT_TRUE(m.OnTheFloor(owner, back)) << back.x << "," << back.y << "," << back.z;
    EXPECT_LT(glm::distance(glm::vec2(back.x, back.z), glm::vec2(c.nearTo.x, c.nearTo.z)), c.within)
        << back.x << "," << back.z;
    EXPECT_LT(glm::length(m.Vehicle(owner).GetComponent<vq::Rigidbody>()->velocity()), 1.0f) << "at rest";
    // Its pose travels as always: the host's copy follows it back.
    ASSERT_TRUE(m.bed.StepUntil(
        [&] {
          const vq::GameObject* copy =
              &NetTestbed::Find(m.bed.host(), m.bed.LocalVehicle(owner)->netId())->gameObject();
          return glm::distance(copy->transform().position(), m.At(owner)) < 0.2f;
        },
        120));
    EXPECT_EQ(m.Keeper(m.bed.host()).putBacks, 0) << "only the owner moves its vehicle";
  }
  // In the middle of a building: out by its nearest side, just clear of it.
  m.Place(owner, building.center);
  m.bed.StepFrames(3);
  EXPECT_EQ(m.Keeper(owner).putBacks, ++putBacks);
  const glm::vec3 back = m.At(owner);
  EXPECT_TRUE(m.OnTheFloor(owner, back)) << back.x << "," << back.z;
  const glm::vec2 outside = glm::abs(glm::vec2(back.x - building.center.x, back.z - building.center.z)) -
                            glm::vec2(building.size.x, building.size.z) * 0.5f;
  const float clear = std::max(outside.x, outside.y);
  EXPECT_GT(clear, VehicleTuning::kCollider.size.x * 0.5f) << back.x << "," << back.z;
  EXPECT_LT(clear, 3.0f) << back.x << "," << back.z;
  EXPECT_TRUE(owner.log().Contains(vq::LogLevel::Warning, "outside the arena"));
}

// Full speed into the wall, and a teammate driving through the vehicle at full speed
// towards the wall it stands against: the vehicle never leaves the floor, and nothing
// has to put it back. (A teammate's copy used to shove it into the wall with no limit
// and out beyond it.)
TEST(KeepInArena, NeitherAWallAtFullSpeedNorATeammateRammingAtSpeedBringsAVehicleOut) {
  Match m(2);
  ASSERT_TRUE(m.started);
  vq::Device& host = m.bed.host();
  vq::Device& client = m.bed.client(0);
  const float wall = arena::kHalfSize;
  const float halfWidth = VehicleTuning::kCollider.size.x * 0.5f;

  // The client drives west into the wall for two seconds.
  m.Place(client, {-wall + 6.0f, VehicleTuning::kStartHeight, 0.0f});
  {
    vq::Device::Scope scope(client);
    JoystickInstance::Instance()->leftJoystick->inputVector = {-1.0f, 0.0f};
  }
  float deepest = 0.0f;
  for (int f = 0; f < 120; ++f) {
    m.bed.StepFrames(1);
    deepest = std::max(deepest, -wall - (m.At(client).x - halfWidth));
  }
  {
    vq::Device::Scope scope(client);
    JoystickInstance::Instance()->leftJoystick->inputVector = {0.0f, 0.0f};
  }
  m.bed.StepFrames(30);
  EXPECT_LT(deepest, 0.1f) << "the wall holds";

  // The host's vehicle comes at it from the east at full speed, along the line through
  // it, and ends against the same wall; the client's vehicle stands there throughout.
  const glm::vec3 standing = m.At(client);
  const float speed = VehicleTuning::kMaxVelocity;
  glm::vec3 rammer{standing.x + 10.0f, VehicleTuning::kStartHeight, standing.z};
  for (int f = 0; f < 150; ++f) {
    rammer.x = std::max(rammer.x - speed / 60.0f, -wall + halfWidth + 0.01f);
    m.Place(host, rammer);
    m.bed.StepFrames(1);
    const glm::vec3 at = m.At(client);
    ASSERT_TRUE(m.OnTheFloor(client, at)) << "frame " << f << ": " << at.x << "," << at.y << "," << at.z;
    deepest = std::max(deepest, -wall - (at.x - halfWidth));
  }
  EXPECT_LT(deepest, 0.1f);
  EXPECT_LT(glm::distance(m.At(client), standing), 0.5f) << "the teammate drove through, not into it";
  EXPECT_EQ(m.Keeper(client).putBacks, 0);
  EXPECT_EQ(m.Keeper(host).putBacks, 0);
}

// A vehicle placed beyond the wall while firing: put back at once, and its bullets
// stay few and inside the arena's box, where today's walls end them.
TEST(KeepInArena, AVehiclePlacedBeyondTheWallWhileFiringComesBackAndItsBulletsStayBounded) {
  Match m(1);
  ASSERT_TRUE(m.started);
  vq::Device& host = m.bed.host();
  {
    vq::Device::Scope scope(host);
    JoystickInstance& sticks = *JoystickInstance::Instance();
    sticks.isShootingPress = true;
    sticks.rightJoystick->inputVector = {-1.0f, 0.0f};  // west, away from the floor
  }
  m.Place(host, {-arena::kHalfSize - 6.0f, VehicleTuning::kStartHeight, 0.0f});
  int most = 0;
  for (int f = 0; f < 60 * 5; ++f) {
    m.bed.StepFrames(1);
    vq::Device::Scope scope(host);
    most = std::max(most, Bullet::InFlight(host));
    for (Bullet* b : host.FindComponents<Bullet>())
      ASSERT_TRUE(b->ended() || arena::kArenaBox.Contains(b->transform().position())) << "frame " << f;
  }
  EXPECT_EQ(m.Keeper(host).putBacks, 1);
  EXPECT_TRUE(m.OnTheFloor(host, m.At(host)));
  EXPECT_LE(most, 12) << "a few volleys between the muzzle and the wall";
}

}  // namespace
}  // namespace velquor
