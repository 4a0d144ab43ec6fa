// Which controller drives the local player as pads come and go (virtual SDL pads; no
// window needed).
#include "LocalGamepad.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <optional>

#include "support/VirtualGamepad.hpp"

namespace velquor {
namespace {

using vqtest::VirtualGamepad;

class LocalPad : public ::testing::Test {
 protected:
  // Optional so that the controllers are opened in SetUp, where a machine without joystick support
  // can still skip the test.
  std::optional<vq::GameControllers> pads;
  app::LocalGamepad local;

  void SetUp() override {
    pads.emplace();
    if (!pads->available()) GTEST_SKIP() << "no joystick support";
    // A real pad would be announced among the virtual ones and could become the local pad,
    // upsetting the expected order.
    if (VirtualGamepad::OthersPresent()) GTEST_SKIP() << "a real joystick is plugged into this machine";
  }
  const vq::GamepadState& Frame() {
    // Events go first so that pads plugged in or pulled out are known, then the sticks and buttons
    // are read, and only then does Update choose a pad from that state.
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) pads->HandleEvent(event);
    pads->Read();
    return local.Update(*pads);
  }
};

TEST_F(LocalPad, TheNewestPadTakesOverAndAPulledOutOneLeavesNoneUntilAPress) {
  EXPECT_FALSE(Frame().connected);
  EXPECT_EQ(local.id(), std::nullopt);

  auto first = std::make_unique<VirtualGamepad>("First");
  // This stick stays pushed for the whole test, so any later frame that reads 1 on x must come
  // from the first pad, and one that reads 0 must not.
  first->LeftStick({1.0f, 0.0f});
  Frame();
  EXPECT_EQ(local.id(), first->id());
  EXPECT_EQ(pads->OwnerOf(first->id()), app::LocalGamepad::kOwner);
  EXPECT_NEAR(Frame().leftStick.x, 1.0f, 1e-3f);

  VirtualGamepad second("Second");
  Frame();
  EXPECT_EQ(local.id(), second.id()) << "plugged in mid-game: it takes over";
  EXPECT_EQ(pads->OwnerOf(first->id()), vq::GameControllers::kUnowned);
  EXPECT_EQ(Frame().leftStick, glm::vec2(0.0f)) << "the first pad's stick no longer drives";

  second.Unplug();
  EXPECT_FALSE(Frame().connected) << "pulled out: touch and keyboard drive";
  EXPECT_EQ(local.id(), std::nullopt);
  EXPECT_FALSE(Frame().connected) << "the other pad waits for a press";

  // A button press hands control to a connected pad that nobody owns; the stick held since the
  // start then drives again at once.
  first->Button(SDL_CONTROLLER_BUTTON_A, true);
  Frame();
  EXPECT_EQ(local.id(), first->id());
  EXPECT_NEAR(Frame().leftStick.x, 1.0f, 1e-3f);

  first.reset();
  EXPECT_FALSE(Frame().connected);
}

TEST_F(LocalPad, AnotherSeatsPadIsNotTakenByAPress) {
  VirtualGamepad mine("Mine");
  VirtualGamepad theirs("Theirs");
  Frame();
  ASSERT_EQ(local.id(), theirs.id());  // the last one announced
  // The newer pad took over, so this one is free for another owner to claim.
  pads->Claim(mine.id(), 1);           // a second seat holds the other pad
  // With no local pad left, a press would normally take one over, as in the test above; here only
  // the other seat's claim stands in its way.
  theirs.Unplug();
  Frame();
  mine.Button(SDL_CONTROLLER_BUTTON_A, true);
  Frame();
  EXPECT_EQ(local.id(), std::nullopt);
  EXPECT_EQ(pads->OwnerOf(mine.id()), 1);
}

}  // namespace
}  // namespace velquor
