/*
 * Feeds made-up pad states to GamepadKeys and checks which menu keys go down in the device's
 * Input. The tests share one fixture whose Frame applies a pad state, collects the keys pressed by
 * it and then steps the device. Key state therefore carries over from one Frame to the next, which
 * is how a held button is told from a new press.
 */
#include <gtest/gtest.h>

#include "GamepadKeys.hpp"
#include "platform/input/Input.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/JoystickInstance.hpp"

namespace velquor {
namespace {

struct PadKeys : ::testing::Test {
  vq::Device dev;
  vq::Device::Scope scope{dev};
  app::GamepadKeys keys;
  vq::Input& input = vq::Input::Of(dev);

  // The keys that went down in one frame with the pad as given.
  std::vector<vq::Key> Frame(const vq::GamepadState& pad) {
    // The keys are read after the pad is applied and before the step, because a key counts as
    // going down only in the frame of its press; stepping first would lose it.
    keys.Apply(dev, pad);
    std::vector<vq::Key> down;
    // Only these six keys are looked at, and the result comes out in this order, so an expected
    // list with several keys has to follow it.
    for (vq::Key k : {vq::Key::UpArrow, vq::Key::DownArrow, vq::Key::LeftArrow, vq::Key::RightArrow, vq::Key::Enter,
                      vq::Key::Escape})
      if (input.GetKeyDown(k)) down.push_back(k);
    dev.Step(1.0f / 60.0f);
    return down;
  }
  static vq::GamepadState Pad() {
    vq::GamepadState p;
    p.connected = true;
    return p;
  }
};

TEST_F(PadKeys, ButtonsAndTheStickPressTheMenuKeysOncePerPush) {
  struct Case {
    const char* what;
    vq::GamepadState pad;
    std::vector<vq::Key> down;
  };
  vq::GamepadState a = Pad(), b = Pad(), start = Pad(), up = Pad(), right = Pad(), stickDown = Pad(), stickLeft = Pad(),
                   nudge = Pad();
  a.a = true;
  b.b = true;
  start.start = true;
  up.dpadUp = true;
  right.dpadRight = true;
  // Stick y grows upwards, so -0.9 is a pull down; the 0.1 of sideways drift in the next case must
  // not add a second arrow.
  stickDown.leftStick = {0.0f, -0.9f};
  stickLeft.leftStick = {-0.8f, 0.1f};
  nudge.leftStick = {0.3f, 0.3f};
  const Case cases[] = {
      {"A", a, {vq::Key::Enter}},
      {"B", b, {vq::Key::Escape}},
      {"Start", start, {vq::Key::Escape}},
      {"D-pad up", up, {vq::Key::UpArrow}},
      {"D-pad right", right, {vq::Key::RightArrow}},
      {"stick down", stickDown, {vq::Key::DownArrow}},
      {"stick left", stickLeft, {vq::Key::LeftArrow}},
      {"a nudge of the stick", nudge, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Frame(c.pad), c.down);
    // Each case runs press, hold, release. The release also leaves every key up, so the next case
    // starts fresh on the same device.
    EXPECT_TRUE(Frame(c.pad).empty());  // held: no second press
    EXPECT_TRUE(Frame(Pad()).empty());  // let go
    EXPECT_FALSE(input.anyKey());
  }
}

TEST_F(PadKeys, InAMatchTheStickDrivesInsteadOfMovingThroughMenus) {
  // A JoystickInstance on the device is what sets this test apart from the menu one: the same kind
  // of stick push now gives no arrow.
  dev.CreateObject("sticks").AddComponent<JoystickInstance>();
  dev.Step(1.0f / 60.0f);
  vq::GamepadState pad = Pad();
  pad.leftStick = {0.0f, 1.0f};
  EXPECT_TRUE(Frame(pad).empty());
  // The stick stays fully up here, so the single UpArrow can come only from the D-pad.
  pad.dpadUp = true;  // the D-pad still presses its arrow
  EXPECT_EQ(Frame(pad), std::vector<vq::Key>{vq::Key::UpArrow});
}

TEST_F(PadKeys, LettingGoOfThePadLeavesTheKeyboardsOwnKeysAlone) {
  // Enter is set straight on the Input, as a keyboard would, so the idle pad applied next must not
  // release a key it never pressed.
  input.SetKey(vq::Key::Enter, true);
  Frame(Pad());
  EXPECT_TRUE(input.GetKey(vq::Key::Enter));
}

}  // namespace
}  // namespace velquor
