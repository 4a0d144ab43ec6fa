/*
 * Applies pad states to a device holding one JoystickInstance and two on-screen joysticks, then
 * reads back what was written to them. The left stick ends up in the driving joystick's
 * inputVector, the right one in the aiming joystick's, and the fire flag in isShootingPress. The
 * pad object lives through a whole test, so what one Apply wrote is still there when the next
 * begins.
 */
#include <gtest/gtest.h>

#include "GamepadSticks.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/FloatingJoystick.hpp"
#include "vehicle/JoystickInstance.hpp"

namespace velquor {
namespace {

struct Pad : ::testing::Test {
  vq::Device dev;
  vq::Device::Scope scope{dev};
  JoystickInstance& sticks = dev.CreateObject("sticks").AddComponent<JoystickInstance>();
  FloatingJoystick& drive = dev.CreateObject("drive").AddComponent<FloatingJoystick>();
  FloatingJoystick& aim = dev.CreateObject("aim").AddComponent<FloatingJoystick>();
  app::GamepadSticks pad;

  Pad() {
    // GamepadSticks is handed only the device, so these references tell it which joystick is for
    // driving and which for aiming.
    sticks.leftJoystick = vq::Ref<Joystick>(&drive);
    sticks.rightJoystick = vq::Ref<Joystick>(&aim);
  }
  void Apply(glm::vec2 left, glm::vec2 right, float trigger = 0.0f) {
    pad.Apply(dev, vq::GamepadState{true, left, right, trigger});
  }
};

TEST_F(Pad, LeftStickDrivesRightStickAimsAndFiresPastItsRadius) {
  Apply({0.0f, 1.0f}, {0.0f, 0.0f});
  EXPECT_EQ(drive.inputVector, glm::vec2(0, 1));
  EXPECT_FALSE(sticks.isShootingPress);
  Apply({0.0f, 0.0f}, {0.2f, 0.0f});  // aiming gently: no fire
  EXPECT_EQ(drive.inputVector, glm::vec2(0, 0));
  EXPECT_EQ(aim.inputVector, glm::vec2(0.2f, 0));
  EXPECT_FALSE(sticks.isShootingPress);
  // (0.8, 0.8) is about 1.13 long, so it is scaled down to about (0.71, 0.71).
  Apply({0.0f, 0.0f}, {0.8f, 0.8f});  // past the radius, and longer than 1: normalised
  EXPECT_TRUE(sticks.isShootingPress);
  EXPECT_NEAR(glm::length(aim.inputVector), 1.0f, 1e-5f);
  Apply({0.0f, 0.0f}, {0.0f, 0.0f}, 0.9f);  // the trigger alone fires
  EXPECT_TRUE(sticks.isShootingPress);
  // Centring the pad after it was in use has to write zeros and drop the fire flag, or the vehicle
  // would go on aiming and firing.
  Apply({0.0f, 0.0f}, {0.0f, 0.0f});
  EXPECT_FALSE(sticks.isShootingPress);
  EXPECT_EQ(aim.inputVector, glm::vec2(0, 0));
}

TEST_F(Pad, ARestingOrMissingControllerLeavesTouchInputAlone) {
  // These values are written directly, not through the pad, so the pad has nothing of its own to
  // let go of and must not overwrite them.
  drive.inputVector = {0.5f, 0.5f};     // a finger on the driving stick
  sticks.isShootingPress = true;        // and one on the fire stick
  Apply({0.05f, 0.0f}, {0.0f, 0.05f});  // inside the dead zone
  EXPECT_EQ(drive.inputVector, glm::vec2(0.5f, 0.5f));
  EXPECT_TRUE(sticks.isShootingPress);
  pad.Apply(dev, vq::GamepadState{});
  EXPECT_EQ(drive.inputVector, glm::vec2(0.5f, 0.5f));
  EXPECT_TRUE(sticks.isShootingPress);
}

}  // namespace
}  // namespace velquor
