// Two seats on one screen (under Xvfb in CI): the host and a client of this process
// over the in-memory network, each drawn from its own camera in half of one window,
// each played with its own input.
#include <gtest/gtest.h>

#include <cmath>

#include <SDL2/SDL.h>

#include "WindowedRunner.hpp"
#include "WindowedSteps.hpp"
#include "platform/render/Screenshot.hpp"
#include "platform/render/Window.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Screen.hpp"
#include "round/DeathMenu.hpp"
#include "support/GameTestbed.hpp"
#include "support/VirtualGamepad.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Player.hpp"

namespace velquor {
namespace {

class SplitScreen : public ::testing::Test {
 protected:
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(1)};
  std::unique_ptr<app::WindowedRunner> runner;

  void SetUp() override {
    vqtest::SetCapacity(bed, 2);
    ASSERT_TRUE(bed.StartAll());
    runner = std::make_unique<app::WindowedRunner>(bed.host());
    std::string error;
    if (!runner->Open(error, /*hidden=*/true)) GTEST_SKIP() << "no display: " << error;
    runner->AddSeat(bed.client(0));
  }
  void TearDown() override {
    if (runner && runner->seats() > 1) runner->RemoveSeat(bed.client(0));
  }

  vq::Device& SeatDevice(int seat) { return seat == 0 ? bed.host() : bed.client(0); }
  void Frames(int n) { vqtest::WindowFrames(bed, *runner, n); }
  // Draws a frame and reads it back before it is shown.
  vq::Image Shot() { return vqtest::WindowShot(bed, *runner); }
  // Whether a vehicle moved mostly along x (by more than 3 units, in the sign of `way`)
  // and so not by another seat's input, which would push it along z.
  static bool MovedAlongX(glm::vec3 moved, float way) {
    return moved.x * way > 3.0f && std::abs(moved.x) > 2.0f * std::abs(moved.z);
  }
  Player* Own(int seat) {
    vq::Device::Scope scope(SeatDevice(seat));
    return Player::Instance().get();
  }
  // Where `world` shows on the window, as seat `seat` draws it (window pixels).
  glm::vec2 OnWindow(int seat, glm::vec3 world) {
    const glm::vec3 local = vq::Camera::DrawnProjection(SeatDevice(seat)).WorldToScreenPoint(world);
    return glm::vec2(local) + glm::vec2(runner->seatInputs().view(seat).origin);
  }
  glm::vec2 ViewCentre(int seat) {
    const vq::ViewRect& view = runner->seatInputs().view(seat);
    return glm::vec2(view.origin) + 0.5f * glm::vec2(view.size);
  }
  static void Key(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  void Mouse(Uint32 type, glm::vec2 bottomLeft) {
    vqtest::PushMouse(type, bottomLeft, runner->window().DrawableSize().y);
  }
  // The vehicle body's orange, lit or in shade, within a box around `centre`.
  static int BodyPixelsAround(const vq::Image& image, glm::vec2 centre, int half) {
    int pixels = 0;
    for (int y = static_cast<int>(centre.y) - half; y < static_cast<int>(centre.y) + half; ++y)
      for (int x = static_cast<int>(centre.x) - half; x < static_cast<int>(centre.x) + half; ++x) {
        const glm::u8vec4 p = image.PixelFromBottom(x, y);
        if (p.r > 150 && p.g > 50 && p.g < 140 && p.b < 80) ++pixels;
      }
    return pixels;
  }
};

TEST_F(SplitScreen, EachSeatDrivesItsOwnVehicleItsViewFollowsItAndTheRoundEndsForBoth) {
  Frames(30);
  ASSERT_EQ(runner->seats(), 2);
  const glm::ivec2 window = runner->window().DrawableSize();
  EXPECT_EQ(runner->seatInputs().view(0).origin.x, 0);
  EXPECT_GT(runner->seatInputs().view(1).origin.x, window.x / 2 - 2) << "the second view on the right";
  ASSERT_NE(Own(0), nullptr);
  ASSERT_NE(Own(1), nullptr);
  const glm::vec3 start0 = Own(0)->transform().position();
  const glm::vec3 start1 = Own(1)->transform().position();
  // Each view is drawn with its own vehicle in its middle (a little below the centre).
  const vq::Image image = Shot();
  if (const char* dump = std::getenv("VELQUOR_TEST_SHOTS"))
    vq::Screenshot::SavePng(image, std::string(dump) + "/split-screen.png");
  for (int seat = 0; seat < 2; ++seat) {
    const glm::vec2 vehicle = OnWindow(seat, Own(seat)->transform().position());
    const vq::ViewRect& shown = runner->seatInputs().view(seat);
    EXPECT_LT(glm::length(vehicle - ViewCentre(seat)), 0.15f * static_cast<float>(shown.size.y)) << "seat " << seat + 1;
    EXPECT_GT(BodyPixelsAround(image, vehicle, 40), 200) << "seat " << seat + 1;
    // The caption saying how the seat is played, white at the top left of its view, under
    // the heads-up display's bars (which scale with the view).
    const vq::ViewRect& view = runner->seatInputs().view(seat);
    const float scale = std::sqrt(static_cast<float>(view.size.x * view.size.y) / (1280.0f * 720.0f));
    const int top = view.origin.y + view.size.y - static_cast<int>(96.0f * scale);
    int white = 0;
    for (int y = top - 30; y < top; ++y)
      for (int x = view.origin.x + 4; x < view.origin.x + 260; ++x) {
        const glm::u8vec4 p = image.PixelFromBottom(x, y);
        if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
      }
    EXPECT_GT(white, 40) << "seat " << seat + 1 << "'s caption";
  }

  // Seat 1 holds W on the keyboard; seat 2 drags its own driving stick to the right.
  const vq::ViewRect& second = runner->seatInputs().view(1);
  const glm::vec2 touch = glm::vec2(second.origin) + glm::vec2(0.25f, 0.3f) * glm::vec2(second.size);
  Key(SDL_KEYDOWN, SDL_SCANCODE_W);
  Mouse(SDL_MOUSEBUTTONDOWN, touch);
  Mouse(SDL_MOUSEMOTION, touch + glm::vec2(80.0f, 0.0f));
  Frames(60);
  const glm::vec3 moved0 = Own(0)->transform().position() - start0;
  const glm::vec3 moved1 = Own(1)->transform().position() - start1;
  EXPECT_GT(moved0.z, 3.0f) << "W drives the first seat forward";
  EXPECT_LT(std::abs(moved0.x), 1.0f) << "the second seat's stick leaves the first vehicle alone";
  EXPECT_TRUE(MovedAlongX(moved1, +1.0f)) << "the stick in the second view drives the second vehicle right, "
                                          << "the keyboard leaves it alone: moved " << moved1.x << "," << moved1.z;
  Key(SDL_KEYUP, SDL_SCANCODE_W);
  Mouse(SDL_MOUSEBUTTONUP, touch + glm::vec2(80.0f, 0.0f));
  Frames(30);

  // Each camera followed its own vehicle, not the other seat's.
  for (int seat = 0; seat < 2; ++seat) {
    SCOPED_TRACE(seat);
    const glm::vec2 own = OnWindow(seat, Own(seat)->transform().position());
    const glm::vec2 other = OnWindow(seat, Own(1 - seat)->transform().position());
    EXPECT_LT(glm::distance(own, ViewCentre(seat)), 80.0f);
    EXPECT_GT(glm::distance(other, ViewCentre(seat)), 100.0f);
  }

  // Both vehicles go down: the host ends the round, and each seat's screen shows it.
  for (int seat = 0; seat < 2; ++seat) {
    vq::Device::Scope scope(SeatDevice(seat));
    Health::Instance()->TakeHealth(1000);
  }
  auto paidOut = [&](int seat) {
    vq::Device::Scope scope(SeatDevice(seat));
    const DeathMenu* screen = DeathMenu::instance().get();
    return screen && screen->paidOut();
  };
  for (int f = 0; f < 60 * 10 && !(paidOut(0) && paidOut(1)); ++f) Frames(1);
  EXPECT_TRUE(paidOut(0));
  EXPECT_TRUE(paidOut(1));
}

// The same through SDL: a controller plugged into the window waits for a press, then
// drives the second seat, and pulled out it frees the seat.
TEST_F(SplitScreen, APluggedInControllerClaimsTheSecondSeatWithAPressThroughTheWindow) {
  if (vqtest::VirtualGamepad::OthersPresent()) GTEST_SKIP() << "a real joystick is plugged in";
  Frames(10);
  vqtest::VirtualGamepad pad;
  ASSERT_TRUE(pad.plugged());
  Frames(3);
  EXPECT_FALSE(runner->seatInputs().ControllerSeat(pad.id())) << "plugged in is not enough with two seats";
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  Frames(2);
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  ASSERT_EQ(runner->seatInputs().ControllerSeat(pad.id()), 1);
  const glm::vec3 start1 = Own(1)->transform().position();
  pad.LeftStick({1.0f, 0.0f});
  Frames(60);
  EXPECT_TRUE(MovedAlongX(Own(1)->transform().position() - start1, +1.0f));
  pad.Unplug();
  Frames(2);
  EXPECT_FALSE(runner->seatInputs().ControllerSeat(pad.id()));
  EXPECT_EQ(Own(1)->input, glm::vec2(0.0f));
}

TEST_F(SplitScreen, AControllerPressingAButtonClaimsTheSecondSeatAndTheKeyboardKeepsTheFirst) {
  // A second controller beside the window's own (which is not connected here).
  constexpr int kVirtual = 1;
  Frames(10);
  vq::GamepadState pad;
  pad.connected = true;
  runner->ApplyController(kVirtual, pad);
  EXPECT_FALSE(runner->seatInputs().ControllerSeat(kVirtual))
      << "connected is not enough with two seats: a press claims";
  pad.a = true;
  runner->ApplyController(kVirtual, pad);
  EXPECT_EQ(runner->seatInputs().ControllerSeat(kVirtual), 1);
  EXPECT_EQ(runner->seatInputs().SourceOf(1), (app::SeatInputs::Source{false, kVirtual}));
  EXPECT_EQ(runner->seatInputs().SourceOf(0), (app::SeatInputs::Source{true, std::nullopt}));

  const glm::vec3 start0 = Own(0)->transform().position();
  const glm::vec3 start1 = Own(1)->transform().position();
  pad.a = false;
  pad.leftStick = {1.0f, 0.0f};
  Key(SDL_KEYDOWN, SDL_SCANCODE_W);
  for (int f = 0; f < 60; ++f) {
    runner->ApplyController(kVirtual, pad);
    Frames(1);
  }
  Key(SDL_KEYUP, SDL_SCANCODE_W);
  const glm::vec3 moved0 = Own(0)->transform().position() - start0;
  const glm::vec3 moved1 = Own(1)->transform().position() - start1;
  EXPECT_GT(moved0.z, 3.0f) << "the keyboard still drives the first seat";
  EXPECT_LT(std::abs(moved0.x), 1.0f);
  EXPECT_TRUE(MovedAlongX(moved1, +1.0f))
      << "the controller drives the second seat right: moved " << moved1.x << "," << moved1.z;

  // Unplugged, it lets the seat go and lets go of the stick.
  runner->ApplyController(kVirtual, vq::GamepadState{});
  Frames(2);
  EXPECT_FALSE(runner->seatInputs().ControllerSeat(kVirtual));
  EXPECT_EQ(Own(1)->input, glm::vec2(0.0f));
}

// The keyboard is the first seat's, but a text field focused in another seat's view
// takes what is typed (a seat naming its player).
TEST_F(SplitScreen, TypingGoesToTheSeatWhoseTextFieldIsFocused) {
  Frames(5);
  vq::InputField* field = nullptr;
  {
    vq::Device& second = bed.client(0);
    vq::Device::Scope scope(second);
    vq::Canvas* hud = nullptr;
    second.VisitComponents<vq::Canvas>([&](vq::Canvas& c) {
      hud = &c;
      return !c.isScreenSpace();
    });
    ASSERT_NE(hud, nullptr);
    vq::GameObject& o = second.CreateObject("NameField", &hud->gameObject());
    o.AddComponent<vq::RectNode>().sizeDelta = {200.0f, 40.0f};
    field = &o.AddComponent<vq::InputField>();
  }
  Frames(1);
  {
    vq::Device::Scope scope(bed.client(0));
    field->ActivateInputField();
  }
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", "Ana");
  SDL_PushEvent(&e);
  Frames(1);
  EXPECT_EQ(field->text(), "Ana");
  {
    vq::Device::Scope scope(bed.host());
    EXPECT_EQ(vq::InputField::Focused(), nullptr) << "the first seat has no field to type into";
  }
}

// Three seats: the quarter the split leaves free shows the match (the wave, the enemies
// left, every player) instead of staying dark, and no seat's view shows the sticks'
// bases at rest.
TEST(ThreeSeats, TheFreeQuarterShowsTheMatchAndTheSticksRestHidden) {
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(2)};
  vqtest::SetCapacity(bed, 3);
  ASSERT_TRUE(bed.StartAll());
  app::WindowedRunner runner(bed.host());
  std::string error;
  if (!runner.Open(error, /*hidden=*/true)) GTEST_SKIP() << "no display: " << error;
  runner.AddSeat(bed.client(0));
  runner.AddSeat(bed.client(1));
  vqtest::WindowFrames(bed, runner, 30);
  const vq::Image image = vqtest::WindowShot(bed, runner);
  const glm::ivec2 window = runner.window().DrawableSize();
  int panel = 0, words = 0, numbers = 0, all = 0;
  for (int y = 0; y < window.y / 2 - 2; ++y)
    for (int x = window.x / 2 + 2; x < window.x; ++x) {
      const glm::u8vec4 p = image.PixelFromBottom(x, y);
      ++all;
      if (p.r < 45 && p.g < 45 && p.b > 35 && p.b < 60) ++panel;
      if (p.r > 220 && p.g > 220 && p.b > 220) ++words;
      if (p.r > 220 && p.g > 170 && p.g < 230 && p.b < 90) ++numbers;
    }
  EXPECT_GT(panel, all / 2) << "the quarter is the match's panel";
  EXPECT_GT(words, 200) << "its words";
  EXPECT_GT(numbers, 20) << "its numbers";
  for (vq::Device* seat : {&bed.host(), &bed.client(0), &bed.client(1)}) {
    vq::Device::Scope scope(*seat);
    EXPECT_TRUE(vq::Screen::Of(*seat).splitView());
    for (vq::GameObject* stick : {seat->FindObject("DriveStick"), seat->FindObject("AimStick")}) {
      ASSERT_NE(stick, nullptr);
      const vq::GameObject* base =
          stick->transform().GetChild(0) ? &stick->transform().GetChild(0)->gameObject() : nullptr;
      ASSERT_NE(base, nullptr);
      EXPECT_FALSE(base->activeInHierarchy()) << seat->name() << ": a stick's base rests hidden";
    }
  }
  runner.RemoveSeat(bed.client(1));
  runner.RemoveSeat(bed.client(0));
}

}  // namespace
}  // namespace velquor
