/*
 * Feeds key and mouse events to a device's input by hand and checks what the game would read back
 * as axes, buttons and press or release edges. Stepping the device ends the frame: edges and mouse
 * movement are cleared, while held keys stay held. Input belongs to a device, so two devices in
 * one process do not share keys.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/input/Input.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {
namespace {

struct AxisCase {
  std::initializer_list<Key> held;
  float horizontal, vertical;
  bool horizontalHeld, verticalHeld;
};

TEST(InputTest, KeyAxesAndTheButtonsHeldTest) {
  const AxisCase cases[] = {
      {{}, 0, 0, false, false},
      {{Key::D}, 1, 0, true, false},
      {{Key::LeftArrow}, -1, 0, true, false},
      {{Key::W, Key::RightArrow}, 1, 1, true, true},
      {{Key::S, Key::A}, -1, -1, true, true},
      {{Key::DownArrow}, 0, -1, false, true},
      {{Key::A, Key::D}, 0, 0, true, false},           // opposite keys cancel, yet the button is held
      {{Key::A, Key::LeftArrow}, -1, 0, true, false},  // two keys of one side do not add up
      {{Key::Q, Key::Space}, 0, 0, false, false},
  };
  Device dev;
  Device::Scope s(dev);
  Input& input = Input::Current();
  for (const AxisCase& c : cases) {
    // All rows use one input, so keys held by the row before must be let go first.
    input.ReleaseAllKeys();
    for (Key k : c.held) input.SetKey(k, true);
    // No frame passes between the key and the read: axes jump straight to -1, 0 or 1 without
    // smoothing.
    EXPECT_EQ(input.GetAxis("Horizontal"), c.horizontal);
    EXPECT_EQ(input.GetAxis("Vertical"), c.vertical);
    EXPECT_EQ(input.GetButton("Horizontal"), c.horizontalHeld);
    EXPECT_EQ(input.GetButton("Vertical"), c.verticalHeld);
  }
  // Space is still held from the last row, yet this name gives zero and no button.
  EXPECT_EQ(input.GetAxis("Jump"), 0.0f);
  EXPECT_FALSE(input.GetButton("Jump"));
}

TEST(InputTest, EdgesAndMouseMovementLastOneFrame) {
  Device dev;
  Device::Scope s(dev);
  Input& input = Input::Of(dev);
  input.SetKey(Key::Space, true);
  // Setting and adding in one frame combine: 30 + 10 = 40 reads as 4.0, and -10 as -1.0, a tenth
  // of the movement.
  input.SetMouseDelta({30, -10});
  input.AddMouseDelta({10, 0});
  EXPECT_TRUE(input.GetKeyDown(Key::Space));
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 4.0f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -1.0f);
  dev.Step(1 / 60.f);
  EXPECT_TRUE(input.GetKey(Key::Space));
  EXPECT_FALSE(input.GetKeyDown(Key::Space));
  EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f);
  input.SetKey(Key::Space, true);  // a repeat is not a new press
  EXPECT_FALSE(input.GetKeyDown(Key::Space));
  input.SetKey(Key::Space, false);
  EXPECT_TRUE(input.GetKeyUp(Key::Space));
  dev.Step(1 / 60.f);
  EXPECT_FALSE(input.GetKeyUp(Key::Space));
}

TEST(InputTest, EachDeviceHasItsOwnKeyboard) {
  Device host("host"), client("client");
  Input::Of(host).SetKey(Key::D, true);
  EXPECT_EQ(Input::Of(host).GetAxis("Horizontal"), 1.0f);
  EXPECT_EQ(Input::Of(client).GetAxis("Horizontal"), 0.0f);
}

}  // namespace
}  // namespace vq
