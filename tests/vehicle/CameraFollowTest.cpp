/*
 * Steps a camera follower by hand on a bare device and checks where the camera and the audio
 * listener end up. Each Rig has its own device with a vehicle, a listener and the follower. The
 * camera stays put until SetLocalVehicle makes the vehicle's Player the local instance.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Device.hpp"
#include "vehicle/CameraFollow.hpp"
#include "vehicle/Player.hpp"

namespace velquor {
namespace {

struct Rig {
  vq::Device dev;
  vq::Device::Scope scope{dev};
  vq::GameObject& vehicle = dev.CreateObject("vehicle");
  vq::GameObject& listener = dev.CreateObject("listener");
  CameraFollow& follow;

  Rig(float startDamping, float damping) : follow(dev.CreateObject("rig").AddComponent<CameraFollow>()) {
    follow.offset = {0, 0, -2};
    follow.startDamping = startDamping;
    follow.damping = damping;
    follow.audioListener = listener;
  }
  void SetLocalVehicle() { Player::Instance() = &vehicle.AddComponent<Player>(); }
  glm::vec3 camera() const { return follow.transform().position(); }
};

TEST(CameraFollow, WaitsForTheLocalVehicleThenFollowsItWithTheListenerAbove) {
  Rig rig(0.5f, 0.1f);
  rig.vehicle.transform().SetPosition({10, 0, 10});
  for (int i = 0; i < 10; ++i) rig.dev.Step(1.0f / 60.0f);
  EXPECT_EQ(rig.camera(), glm::vec3(0.0f));  // no local vehicle: nothing moves
  rig.SetLocalVehicle();
  for (int i = 0; i < 240; ++i) rig.dev.Step(1.0f / 60.0f);
  // The vehicle at (10, 0, 10) plus the offset (0, 0, -2) puts the camera at (10, 0, 8); the
  // listener goes 5 above the vehicle itself.
  EXPECT_LT(glm::distance(rig.camera(), glm::vec3(10, 0, 8)), 0.01f);
  EXPECT_EQ(rig.listener.transform().position(), glm::vec3(10, 5, 10));
}

TEST(CameraFollow, EasesFromTheStartDampingToTheSteadyOne) {
  Rig eased(1.0f, 0.1f), steady(0.1f, 0.1f);
  for (Rig* r : {&eased, &steady}) {
    // Both rigs hold a scope and steady's was opened last, so each device is made current again
    // before its local vehicle is set.
    vq::Device::Scope scope(r->dev);
    r->SetLocalVehicle();
    r->vehicle.transform().SetPosition({20, 0, 0});
  }
  for (int i = 0; i < 20; ++i) {
    eased.dev.Step(1.0f / 60.0f);
    steady.dev.Step(1.0f / 60.0f);
  }
  // A third of a second in, the loose start still lags well behind steady following.
  EXPECT_LT(eased.camera().x, steady.camera().x - 5.0f);
  for (int i = 0; i < 600; ++i) eased.dev.Step(1.0f / 60.0f);
  EXPECT_NEAR(eased.camera().x, 20.0f, 0.01f);
}

}  // namespace
}  // namespace velquor
