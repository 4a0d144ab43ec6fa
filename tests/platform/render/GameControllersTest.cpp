// Game controllers plugged in and pulled out, read by id, claimed and rumbled, with
// virtual controllers that SDL reports exactly like real ones. No window is needed.
#include "platform/render/GameControllers.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

#include "support/VirtualGamepad.hpp"

namespace vq {
namespace {

using vqtest::VirtualGamepad;
using Ids = std::vector<GamepadId>;

// Holds the virtual pads and the controllers under test. Start must come before Frame and State,
// because both dereference the controllers; Plug may come before or after it. A change to a pad is
// looked at only after a Frame.
class Controllers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The joystick subsystem runs before the controllers start, so a pad can be
    // plugged in "before the game".
    joysticks = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (!joysticks) GTEST_SKIP() << "no joystick support: " << SDL_GetError();
    // The tests compare whole lists of ids, so a foreign joystick would make them fail.
    if (VirtualGamepad::OthersPresent()) GTEST_SKIP() << "a real joystick is plugged into this machine";
  }
  void TearDown() override {
    // Pads and controllers are released while the joystick subsystem they depend on is still
    // running.
    pads.clear();
    controllers.reset();
    // TearDown runs after a skipped SetUp too. SDL counts subsystem starts, so the quit must match
    // a start that succeeded.
    if (joysticks) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  // The returned reference stays valid when more pads are plugged in: the vector holds pointers,
  // so growing it does not move the pads. A failed plug is reported with EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  VirtualGamepad& Plug(const char* name) {
    pads.push_back(std::make_unique<VirtualGamepad>(name));
    EXPECT_TRUE(pads.back()->plugged()) << SDL_GetError();
    return *pads.back();
  }
  void Start() { controllers = std::make_unique<GameControllers>(); }
  // One frame as the window runs it: SDL's events, then the read.
  void Frame() {
    // The queue is emptied before the read, so a pad plugged in or pulled out since the last frame
    // is already known when the states are read.
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) controllers->HandleEvent(event);
    controllers->Read();
  }
  const GamepadState& State(const VirtualGamepad& pad) { return controllers->State(pad.id()); }

  bool joysticks = false;
  std::vector<std::unique_ptr<VirtualGamepad>> pads;
  std::unique_ptr<GameControllers> controllers;
};

TEST_F(Controllers, PresentAtStartAndPluggedLaterAreKeptByIdUntilPulledOut) {
  VirtualGamepad& first = Plug("First pad");
  // The first pad is found by the start itself, before any event is handled; the second one below
  // arrives through an event.
  Start();
  ASSERT_TRUE(controllers->available());
  EXPECT_EQ(controllers->connected(), Ids{first.id()});
  EXPECT_EQ(controllers->Name(first.id()), "First pad");
  Frame();
  // SDL announces the pad that was there at start as well: it is still one pad.
  EXPECT_EQ(controllers->added(), Ids{first.id()});
  EXPECT_EQ(controllers->count(), 1u);

  VirtualGamepad& second = Plug("Second pad");
  Frame();
  // added() covers one frame only: the first pad was in it a frame ago and is no longer listed.
  EXPECT_EQ(controllers->added(), Ids{second.id()});
  EXPECT_EQ(controllers->connected(), (Ids{first.id(), second.id()}));
  first.LeftStick({0.5f, 1.0f});
  Frame();
  // SDL carries stick axes as 16-bit integers, so 0.5 comes back slightly rounded; one step is
  // about 0.00003, far inside the tolerance.
  EXPECT_NEAR(State(first).leftStick.x, 0.5f, 1e-3f);
  EXPECT_NEAR(State(first).leftStick.y, 1.0f, 1e-3f);   // up is positive
  EXPECT_EQ(State(second).leftStick, glm::vec2(0.0f));  // each pad its own state

  first.Unplug();
  Frame();
  EXPECT_EQ(controllers->removed(), Ids{first.id()});
  EXPECT_EQ(controllers->connected(), Ids{second.id()});
  // An id may still be asked about after its pad has left: it gives a disconnected state with
  // centred sticks and an empty name, not the last values read.
  EXPECT_FALSE(State(first).connected);
  EXPECT_EQ(State(first).leftStick, glm::vec2(0.0f));
  EXPECT_EQ(controllers->Name(first.id()), "");
  Frame();
  EXPECT_TRUE(controllers->added().empty());
  EXPECT_TRUE(controllers->removed().empty());
  EXPECT_TRUE(State(second).connected);
}

TEST_F(Controllers, SticksTriggerAndButtonsReachTheirFields) {
  Start();
  VirtualGamepad& pad = Plug("Pad");
  Frame();
  // Taken as a copy, because State returns a reference that later frames may change.
  const GamepadState rest = State(pad);
  EXPECT_TRUE(rest.connected);
  EXPECT_NEAR(rest.rightTrigger, 0.0f, 1e-3f);
  EXPECT_FALSE(rest.a || rest.b || rest.start || rest.dpadUp || rest.dpadDown || rest.dpadLeft || rest.dpadRight);

  pad.RightStick({-1.0f, -0.5f});
  pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
  Frame();
  EXPECT_NEAR(State(pad).rightStick.x, -1.0f, 1e-3f);
  EXPECT_NEAR(State(pad).rightStick.y, -0.5f, 1e-3f);
  EXPECT_NEAR(State(pad).rightTrigger, 1.0f, 1e-3f);

  struct Case {
    SDL_GameControllerButton button;
    // A pointer to member lets one loop check both that a button sets its own field and that it
    // leaves the other fields alone.
    bool GamepadState::*field;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_A, &GamepadState::a},
      {SDL_CONTROLLER_BUTTON_B, &GamepadState::b},
      {SDL_CONTROLLER_BUTTON_START, &GamepadState::start},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, &GamepadState::dpadUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, &GamepadState::dpadDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, &GamepadState::dpadLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, &GamepadState::dpadRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
    pad.Button(c.button, true);
    Frame();
    EXPECT_TRUE(State(pad).*c.field);
    EXPECT_TRUE(controllers->PressedAnyButton(pad.id()));
    // Counting over the whole table catches a button that sets two fields: exactly one of the
    // seven may be true.
    int held = 0;
    for (const Case& other : cases) held += State(pad).*other.field ? 1 : 0;
    EXPECT_EQ(held, 1) << "no other button reads as held";
    // Released before the next case, so that the next count starts from zero held buttons.
    pad.Button(c.button, false);
    Frame();
    EXPECT_FALSE(State(pad).*c.field);
  }
}

TEST_F(Controllers, AnUnownedPressNamesThePadAndClaimsEndWithThePad) {
  Start();
  VirtualGamepad& left = Plug("Left");
  VirtualGamepad& right = Plug("Right");
  Frame();
  EXPECT_EQ(controllers->UnownedPress(), std::nullopt);

  right.Button(SDL_CONTROLLER_BUTTON_X, true);  // any button, not only the ones the game reads
  Frame();
  EXPECT_EQ(controllers->UnownedPress(), right.id());
  Frame();
  EXPECT_EQ(controllers->UnownedPress(), std::nullopt) << "held is not pressed again";

  controllers->Claim(right.id(), 2);
  // Letting go and pressing again makes a fresh press on the owned pad, in the same frame as the
  // first press on the left one. Just the unowned pad may be named.
  right.Button(SDL_CONTROLLER_BUTTON_X, false);
  Frame();
  right.Button(SDL_CONTROLLER_BUTTON_X, true);
  left.Button(SDL_CONTROLLER_BUTTON_A, true);
  Frame();
  EXPECT_EQ(controllers->UnownedPress(), left.id()) << "the owned pad's press is not offered";
  EXPECT_EQ(controllers->OwnedBy(2), right.id());
  EXPECT_EQ(controllers->OwnerOf(left.id()), GameControllers::kUnowned);

  const GamepadId gone = right.id();
  right.Unplug();
  Frame();
  // Pulling the pad out ends the claim without any call to release it, so player 2 has no pad now.
  EXPECT_EQ(controllers->OwnedBy(2), std::nullopt);
  controllers->Claim(gone, 3);  // a pad that left cannot be claimed
  EXPECT_EQ(controllers->OwnedBy(3), std::nullopt);
  // kUnowned is a mark, not an owner: the left pad is connected and carries it, yet a search for
  // it finds nothing.
  EXPECT_EQ(controllers->OwnedBy(GameControllers::kUnowned), std::nullopt);
}

TEST_F(Controllers, RumbleGoesToThePadAskedForOnly) {
  Start();
  VirtualGamepad& one = Plug("One");
  VirtualGamepad& two = Plug("Two");
  Frame();
  // The second pad is asked for, so code that simply took the first one connected would fail here.
  EXPECT_TRUE(controllers->Rumble(two.id(), 0.8f, 300));
  EXPECT_EQ(two.rumbles(), 1);
  EXPECT_EQ(one.rumbles(), 0);
  const GamepadId gone = two.id();
  two.Unplug();
  Frame();
  EXPECT_FALSE(controllers->Rumble(gone, 0.8f, 300));
}

}  // namespace
}  // namespace vq
