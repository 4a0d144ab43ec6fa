#include <gtest/gtest.h>

#include "support/GameTestbed.hpp"
#include "platform/input/Input.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "core/SyncTransform.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Joystick.hpp"
#include "vehicle/JoystickInstance.hpp"
#include "vehicle/Player.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

// A single-player match: the host drives its own vehicle.
struct SoloMatch {
  NetTestbed bed{vqtest::GameTestbedOptions(0)};
  Player* player = nullptr;

  SoloMatch() {
    EXPECT_TRUE(bed.StartAll());
    vq::Device::Scope scope(bed.host());
    player = Player::Instance().get();
  }
  vq::Device& dev() { return bed.host(); }
  void Stick(glm::vec2 v) {
    vq::Device::Scope scope(dev());
    JoystickInstance::Instance()->leftJoystick->inputVector = v;
  }
  glm::vec3 Velocity() { return player->rb->velocity(); }
  glm::vec3 WheelForward() { return player->wheelsHolder->transform().forward(); }
};

TEST(PlayerMovement, PushesAlongTheWheelAssemblyAndTurnsItTowardsTheStick) {
  SoloMatch m;
  ASSERT_NE(m.player, nullptr);
  m.Stick({1, 0});
  m.bed.StepFrames(2);
  // The assembly has only begun to turn: the push is still mostly along +z.
  const glm::vec3 early = m.Velocity();
  EXPECT_GT(early.z, 0.0f);
  EXPECT_GT(early.z, std::abs(early.x));
  m.bed.StepFrames(60);
  // Turned to yaw 90 (+x), and at the speed cap well within a second: the cap comes
  // before the step's push, so the speed sits between the cap and one step above it.
  EXPECT_NEAR(m.WheelForward().x, 1.0f, 1e-2f);
  const glm::vec3 v = m.Velocity();
  const float oneStep = m.player->forwardSpeed / m.player->rb->mass() * m.dev().clock().fixedDeltaTime();
  EXPECT_GE(glm::length(glm::vec2(v.x, v.z)), m.player->maxVelocity - 0.05f);
  EXPECT_LE(glm::length(glm::vec2(v.x, v.z)), m.player->maxVelocity + oneStep);
  EXPECT_TRUE(m.player->dust->isPlaying());
  m.Stick({0, 0});
  m.bed.StepFrames(2);
  EXPECT_FALSE(m.player->dust->isPlaying());
}

TEST(PlayerMovement, CapsTheWholeVelocityButKeepsTheFallSpeed) {
  SoloMatch m;
  vq::Device::Scope scope(m.dev());
  m.player->maxVelocity = 10.0f;
  m.player->rb->SetVelocity({6, -12, 8});
  m.player->input = glm::vec2(0.0f);
  m.player->Move();
  const glm::vec3 v = m.Velocity();
  EXPECT_NEAR(v.x, 3.84f, 1e-2f);
  EXPECT_FLOAT_EQ(v.y, -12.0f);
  EXPECT_NEAR(v.z, 5.12f, 1e-2f);
}

TEST(PlayerMovement, ADownedVehicleNeitherSteersNorDrivesButStillReportsItsStick) {
  SoloMatch m;
  {
    vq::Device::Scope scope(m.dev());
    m.player->health->isDead.Set(true);
  }
  const glm::vec3 forward = m.WheelForward();
  m.Stick({1, 0});
  m.bed.StepFrames(30);
  EXPECT_NEAR(glm::length(glm::vec2(m.Velocity().x, m.Velocity().z)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::distance(m.WheelForward(), forward), 0.0f, 1e-5f);
  EXPECT_TRUE(m.player->dust->isPlaying());
  EXPECT_EQ(m.player->syncInput.value(), glm::vec2(1, 0));  // the command still went out
}

TEST(PlayerMovement, KeyboardAxesWinOverTheStick) {
  SoloMatch m;
  m.Stick({0, 1});
  vq::Input::Of(m.dev()).SetKey(vq::Key::D, true);
  m.bed.StepFrames(1);
  EXPECT_EQ(m.player->input, glm::vec2(1, 0));
  vq::Input::Of(m.dev()).SetKey(vq::Key::D, false);
  m.bed.StepFrames(1);
  EXPECT_EQ(m.player->input, glm::vec2(0, 1));
}

// Host and two clients: the sticks and the poses travel between devices.
struct ThreePlayers : ::testing::Test {
  NetTestbed bed{vqtest::GameTestbedOptions(2)};
  void SetUp() override {
    vqtest::SetCapacity(bed, 3);
    ASSERT_TRUE(bed.StartAll());
  }
  static Player* Local(vq::Device& d) {
    vq::Device::Scope scope(d);
    return Player::Instance().get();
  }
  template <class T>
  static T* Copy(vq::Device& d, const Player& of) {
    return NetTestbed::FindBehaviour<T>(d, of.netId());
  }
};

TEST_F(ThreePlayers, AClientsStickReachesTheHostAndEveryDevice) {
  vq::Device& driver = bed.client(0);
  Player* own = Local(driver);
  ASSERT_NE(own, nullptr);
  {
    vq::Device::Scope scope(driver);
    JoystickInstance::Instance()->leftJoystick->inputVector = {0.6f, 0.8f};
  }
  ASSERT_TRUE(bed.StepUntil(
      [&] {
        for (const auto& d : bed.devices()) {
          Player* copy = Copy<Player>(*d, *own);
          if (!copy || copy->syncInput.value() != glm::vec2(0.6f, 0.8f)) return false;
        }
        return true;
      },
      120));
  // Every other device shows the stick on its copy's wheels and dust.
  Player* onOther = Copy<Player>(bed.client(1), *own);
  EXPECT_EQ(onOther->input, glm::vec2(0.6f, 0.8f));
  EXPECT_TRUE(onOther->dust->isPlaying());
}

TEST_F(ThreePlayers, TheOwnersPoseReachesTheOthersSnappingFarJumpsAndGlidingNearOnes) {
  vq::Device& owner = bed.client(1);
  Player* own = Local(owner);
  ASSERT_NE(own, nullptr);
  auto copyPos = [&](vq::Device& d) { return Copy<Player>(d, *own)->transform().position(); };
  bed.StepFrames(30);
  const glm::vec3 start = own->transform().position();

  // A teleport of 10 units: the next value to arrive snaps every copy in one frame.
  {
    vq::Device::Scope scope(owner);
    own->transform().SetPosition(start + glm::vec3(10, 0, 0));
  }
  ASSERT_TRUE(bed.StepUntil([&] { return glm::distance(copyPos(bed.host()), start) > 1.0f; }, 60));
  EXPECT_LT(glm::distance(copyPos(bed.host()), own->transform().position()), 0.3f);
  // The owner stores the host's echo of its pose but never moves towards it.
  auto* ownSync = own->gameObject().GetComponent<SyncTransform>();
  ASSERT_TRUE(bed.StepUntil([&] { return ownSync->networkPosition.value().x > start.x + 5.0f; }, 60));
  {
    vq::Device::Scope scope(owner);
    ownSync->networkPosition.Set(start);  // a stale echo
  }
  const glm::vec3 held = own->transform().position();
  bed.StepFrames(10);
  EXPECT_NEAR(own->transform().position().x, held.x, 1e-3f);

  // A move of 5 units: the copies glide, never jumping there in one frame.
  bed.StepFrames(60);
  const glm::vec3 before = copyPos(bed.client(0));
  {
    vq::Device::Scope scope(owner);
    own->transform().SetPosition(own->transform().position() + glm::vec3(0, 0, 5));
  }
  float largestStep = 0.0f;
  glm::vec3 last = before;
  for (int i = 0; i < 90; ++i) {
    bed.StepFrames(1);
    largestStep = std::max(largestStep, glm::distance(copyPos(bed.client(0)), last));
    last = copyPos(bed.client(0));
  }
  EXPECT_LT(largestStep, 2.5f);
  EXPECT_LT(glm::distance(last, own->transform().position()), 0.1f);
}

// A client is the authority for its own vehicle's pose, but not for one outside the
// world: the host keeps the last good pose and says why.
TEST_F(ThreePlayers, APoseFarOutsideTheWorldIsRefusedByTheHost) {
  vq::Device& owner = bed.client(0);
  Player* own = Local(owner);
  bed.StepFrames(10);
  auto* sync = own->gameObject().GetComponent<SyncTransform>();
  {
    vq::Device::Scope scope(owner);
    sync->CmdSyncPosition(glm::vec3(1e30f, 0.0f, 0.0f));
  }
  auto* onHost = Copy<SyncTransform>(bed.host(), *own);
  for (int i = 0; i < 5; ++i) {
    bed.StepFrames(1);
    ASSERT_LT(std::abs(onHost->networkPosition.value().x), 100.0f) << "frame " << i;
    ASSERT_LT(glm::length(onHost->transform().position()), 100.0f) << "frame " << i;
  }
  EXPECT_TRUE(bed.host().log().Contains(
      vq::LogLevel::Warning, "Refused SyncTransform.CmdSyncPosition from connection 1: a position outside the world"));
  EXPECT_LT(glm::length(Copy<Player>(bed.client(1), *own)->transform().position()), 100.0f);
}

// Over a slow, lossy link the game channel stays reliable and ordered: the stick
// still arrives, and the copy still catches up with the owner.
TEST(ThreePlayersOverABadLink, SticksAndPosesStillArrive) {
  auto options = vqtest::GameTestbedOptions(2);
  options.link = vq::LinkConditions{.latency = 0.08f, .jitter = 0.04f, .loss = 0.1f, .resendDelay = 0.1f};
  NetTestbed bed{options};
  vqtest::SetCapacity(bed, 3);
  ASSERT_TRUE(bed.StartAll(1200));
  vq::Device& driver = bed.client(0);
  Player* own = nullptr;
  {
    vq::Device::Scope scope(driver);
    own = Player::Instance().get();
    ASSERT_NE(own, nullptr);
    JoystickInstance::Instance()->leftJoystick->inputVector = {1.0f, 0.0f};
  }
  ASSERT_TRUE(bed.StepUntil(
      [&] {
        Player* copy = NetTestbed::FindBehaviour<Player>(bed.client(1), own->netId());
        return copy && copy->syncInput.value() == glm::vec2(1, 0);
      },
      300));
  bed.StepFrames(90);
  {
    vq::Device::Scope scope(driver);
    JoystickInstance::Instance()->leftJoystick->inputVector = {0.0f, 0.0f};
  }
  bed.StepFrames(180);  // the vehicle stops; the copies settle on its pose
  Player* copy = NetTestbed::FindBehaviour<Player>(bed.client(1), own->netId());
  EXPECT_GT(own->transform().position().x, 3.0f);
  EXPECT_LT(glm::distance(copy->transform().position(), own->transform().position()), 0.1f);
}

}  // namespace
}  // namespace velquor
