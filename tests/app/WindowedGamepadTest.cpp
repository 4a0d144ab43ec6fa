// A game controller in a real window (under Xvfb in CI): a virtual SDL controller,
// which SDL reports exactly like a plugged-in one, drives, aims, fires and works the
// menu, and plugging one in or pulling it out mid-match hands the sticks over.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

#include "WindowedRunner.hpp"
#include "WindowedSteps.hpp"
#include "lobby/Menu.hpp"
#include "lobby/MenuNavigation.hpp"
#include "platform/device/Vibration.hpp"
#include "platform/render/Window.hpp"
#include "scenes/MenuScene.hpp"
#include "support/GameTestbed.hpp"
#include "support/VirtualGamepad.hpp"
#include "vehicle/Bullet.hpp"
#include "vehicle/Joystick.hpp"
#include "vehicle/JoystickInstance.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor {
namespace {

using vqtest::VirtualGamepad;

class WindowedPad : public ::testing::Test {
 protected:
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(0)};
  vq::Device& device = bed.host();
  std::unique_ptr<app::WindowedRunner> runner;

  void Open() {
    runner = std::make_unique<app::WindowedRunner>(device);
    std::string error;
    if (!runner->Open(error, /*hidden=*/true)) GTEST_SKIP() << "no display: " << error;
    if (VirtualGamepad::OthersPresent()) GTEST_SKIP() << "a real joystick is plugged into this machine";
  }
  void Frames(int n) { vqtest::WindowFrames(bed, *runner, n); }
  static void Push(SDL_Event e) { vqtest::PushToWindow(e); }
  static void Key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    Push(e);
  }
  // A press and a release, a frame each.
  void Tap(VirtualGamepad& pad, SDL_GameControllerButton button) {
    pad.Button(button, true);
    Frames(2);
    pad.Button(button, false);
    Frames(2);
  }
  // The local vehicle's input, its sticks and gun, read on the host device.
  template <class F>
  auto OnHost(F&& read) {
    vq::Device::Scope scope(device);
    return read();
  }
  glm::vec2 Drive() {
    return OnHost([] { return Player::Instance()->input; });
  }
  glm::vec3 Position() {
    return OnHost([] { return Player::Instance()->transform().position(); });
  }
  int Ammo() {
    return OnHost([] { return Shoot::Instance()->currentBullets; });
  }
  bool FireHeld() {
    return OnHost([] { return JoystickInstance::Instance()->isShootingPress; });
  }
  glm::vec2 AimStick() {
    return OnHost([] { return JoystickInstance::Instance()->rightJoystick.get()->inputVector; });
  }
};

class WindowedPadMatch : public WindowedPad {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bed.StartAll());
    Open();
  }
};

TEST_F(WindowedPadMatch, APadDrivesAimsFiresAndRumbles) {
  Frames(30);
  VirtualGamepad pad("Test pad");
  ASSERT_TRUE(pad.plugged()) << SDL_GetError();
  Frames(2);
  EXPECT_EQ(runner->localGamepad().id(), pad.id());
  EXPECT_EQ(runner->window().controllers().count(), 1u);

  const glm::vec3 start = Position();
  pad.LeftStick({0.0f, 1.0f});  // stick up: drive forward (+z)
  Frames(60);
  EXPECT_GT(Position().z - start.z, 3.0f);
  pad.LeftStick({0.0f, 0.0f});
  Frames(2);
  EXPECT_EQ(Drive(), glm::vec2(0.0f));

  const int ammo = Ammo();
  pad.RightStick({0.25f, 0.0f});  // a gentle push turns the turret to +x without firing
  Frames(30);
  EXPECT_EQ(Ammo(), ammo);
  EXPECT_TRUE(device.FindComponents<Bullet>().empty());
  pad.RightStick({1.0f, 0.0f});  // pushed all the way: fires that way
  Frames(10);
  EXPECT_LT(Ammo(), ammo);
  std::vector<Bullet*> bullets = device.FindComponents<Bullet>();
  ASSERT_FALSE(bullets.empty());
  for (const Bullet* b : bullets) EXPECT_NEAR(b->direction.x, 1.0f, 1e-2f);
  pad.RightStick({0.0f, 0.0f});
  Frames(2);
  EXPECT_FALSE(FireHeld());

  {
    vq::Device::Scope scope(device);
    vq::Vibration::Of(device).Vibrate();
  }
  EXPECT_EQ(pad.rumbles(), 1);
  EXPECT_EQ(vq::Vibration::Of(device).vibrations(), 1);
}

TEST_F(WindowedPadMatch, PluggedInMidMatchItTakesOverPulledOutTheKeysAndTouchDriveAgain) {
  Frames(30);
  Key(SDL_SCANCODE_W, true);
  Frames(2);
  EXPECT_EQ(Drive(), glm::vec2(0.0f, 1.0f));
  Key(SDL_SCANCODE_W, false);
  Frames(2);

  auto first = std::make_unique<VirtualGamepad>("First pad");
  first->LeftStick({1.0f, 0.0f});
  first->RightStick({0.0f, 0.5f});
  first->Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
  Frames(3);
  EXPECT_NEAR(Drive().x, 1.0f, 1e-3f);
  EXPECT_NEAR(AimStick().y, 0.5f, 1e-3f);
  EXPECT_TRUE(FireHeld());

  // A second pad plugged in takes the sticks from the first, whose stick is still pushed.
  VirtualGamepad second("Second pad");
  second.LeftStick({0.0f, -1.0f});
  Frames(3);
  EXPECT_EQ(runner->localGamepad().id(), second.id());
  EXPECT_NEAR(Drive().y, -1.0f, 1e-3f);
  EXPECT_NEAR(Drive().x, 0.0f, 1e-3f);
  EXPECT_FALSE(FireHeld()) << "the first pad's trigger no longer fires";

  first->Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
  second.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
  Frames(2);
  ASSERT_TRUE(FireHeld());
  // Pulled out with the stick pushed and the trigger held: nothing stays stuck.
  second.Unplug();
  Frames(1);
  EXPECT_EQ(runner->localGamepad().id(), std::nullopt);
  EXPECT_EQ(Drive(), glm::vec2(0.0f));
  EXPECT_EQ(AimStick(), glm::vec2(0.0f));
  EXPECT_FALSE(FireHeld());
  const int ammo = Ammo();
  Frames(20);
  EXPECT_EQ(Ammo(), ammo) << "the gun stopped firing";
  EXPECT_EQ(Drive(), glm::vec2(0.0f)) << "the first pad, still plugged in, waits for a press";

  Key(SDL_SCANCODE_A, true);
  Frames(2);
  EXPECT_EQ(Drive(), glm::vec2(-1.0f, 0.0f));
  Key(SDL_SCANCODE_A, false);
  Frames(2);
  // A finger on the driving stick (left half of the screen) drives too. (The mouse
  // aims and fires now that the keyboard has driven.)
  const glm::ivec2 size = runner->window().DrawableSize();
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 1;
  e.tfinger.x = 1.0f / 3.0f;
  e.tfinger.y = 0.5f;
  SDL_PushEvent(&e);
  e.type = SDL_FINGERMOTION;
  e.tfinger.y = 0.5f - 80.0f / static_cast<float>(size.y);  // up on the screen
  SDL_PushEvent(&e);
  Frames(2);
  EXPECT_GT(Drive().y, 0.5f);
}

class WindowedPadMenu : public WindowedPad {
 protected:
  void SetUp() override {
    Open();
    if (IsSkipped()) return;
    vq::Device::Scope scope(device);
    device.scenes().Load(MenuSceneLayout::kMenuSceneName);
  }
};

TEST_F(WindowedPadMenu, TheDpadMovesTheSelectionAndAPressesIt) {
  Frames(90);
  VirtualGamepad pad("Menu pad");
  Frames(2);
  Tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // the name field comes first
  Tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  {
    vq::Device::Scope scope(device);
    const MenuNavigation* navigation = device.FindComponent<MenuNavigation>();
    ASSERT_NE(navigation, nullptr);
    ASSERT_NE(navigation->selected(), nullptr);
    EXPECT_EQ(navigation->selected()->gameObject().name(), "Play");
    EXPECT_EQ(Menu::Instance()->index(), 0);
  }
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  vq::Device::Scope scope(device);
  EXPECT_EQ(Menu::Instance()->index(), 1);
}

}  // namespace
}  // namespace velquor
