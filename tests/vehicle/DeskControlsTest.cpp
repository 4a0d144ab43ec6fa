// Playing at a desk: the aim keys and Space, the mouse aiming at the ground under the
// cursor and firing with its left button once the keyboard is in use, the aiming
// stick taking the aim back, and everything held back while the loading cover blocks
// input or the pause menu is open.
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/LoadManager.hpp"
#include "core/Pause.hpp"
#include "platform/input/Input.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/PointerRouter.hpp"
#include "platform/ui/RectNode.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/DeskControls.hpp"
#include "vehicle/Joystick.hpp"
#include "vehicle/JoystickInstance.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

struct Desk : ::testing::Test {
  NetTestbed bed{vqtest::GameTestbedOptions(0)};
  vq::Device& host = bed.host();
  vq::Device::Scope scope{host};
  Shoot* gun = nullptr;
  Player* vehicle = nullptr;
  JoystickInstance* sticks = nullptr;
  DeskControls* desk = nullptr;

  void SetUp() override {
    ASSERT_TRUE(bed.StartAll());
    bed.StepFrames(40);  // the match is ready
    gun = Shoot::Instance().get();
    vehicle = Player::Instance().get();
    sticks = JoystickInstance::Instance().get();
    desk = DeskControls::Instance().get();
    ASSERT_TRUE(gun && vehicle && sticks && desk);
    // The picture as a window would have drawn it: from behind and above the vehicle.
    const glm::vec3 at = vehicle->transform().position();
    vq::Camera::DrawnProjection(host).LookAt(at + glm::vec3(0.0f, 18.0f, -9.0f), at);
  }
  vq::Input& input() { return vq::Input::Of(host); }
  void Keys(std::initializer_list<vq::Key> keys, bool held) {
    for (vq::Key k : keys) input().SetKey(k, held);
  }
  // One frame with `keys` held, then let go.
  void Tap(vq::Key key) {
    input().SetKey(key, true);
    bed.StepFrames(1);
    input().SetKey(key, false);
    bed.StepFrames(1);
  }
  // The screen point (as a window would draw it) of the ground at `offset` from the vehicle.
  glm::vec2 ScreenAt(glm::vec3 offset) {
    const glm::vec3 p = vq::Camera::DrawnProjection(host).WorldToScreenPoint(vehicle->transform().position() + offset);
    return {p.x, p.y};
  }
  vq::PointerRouter& router() { return vq::PointerRouter::Of(host); }
};

void ExpectNear(glm::vec2 actual, glm::vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 0.02f);
  EXPECT_NEAR(actual.y, expected.y, 0.02f);
}

TEST_F(Desk, TheAimKeysAimAndSpaceFires) {
  struct Case {
    std::initializer_list<vq::Key> keys;
    glm::vec2 aim;
  };
  const float d = 0.70710677f;
  input().SetMousePosition(ScreenAt({5.0f, 0.0f, 5.0f}));  // and stays there
  bed.StepFrames(1);
  for (const Case& c : {Case{{vq::Key::I}, {0.0f, 1.0f}}, Case{{vq::Key::L}, {1.0f, 0.0f}},
                        Case{{vq::Key::J, vq::Key::K}, {-d, -d}}, Case{{vq::Key::I, vq::Key::K}, {0.0f, 0.0f}}}) {
    Keys(c.keys, true);
    bed.StepFrames(2);
    ExpectNear(gun->input, c.aim);
    ExpectNear(gun->syncInput.value(), c.aim);
    EXPECT_FALSE(gun->shoot.value());
    Keys(c.keys, false);
  }
  // Let go, the aim is zero: the turret keeps its heading, also while Space fires,
  // wherever the cursor sits.
  bed.StepFrames(2);
  ExpectNear(gun->input, {0.0f, 0.0f});
  // Space fires along it; the fire flag of the sticks stays down.
  const int before = gun->currentBullets;
  input().SetKey(vq::Key::Space, true);
  bed.StepFrames(30);
  EXPECT_TRUE(gun->shoot.value());
  EXPECT_FALSE(sticks->isShootingPress);
  EXPECT_LT(gun->currentBullets, before);
  EXPECT_EQ(desk->aimSource(), DeskControls::AimSource::Keys);
  ExpectNear(gun->input, {0.0f, 0.0f});
  input().SetKey(vq::Key::Space, false);
  bed.StepFrames(1);
  EXPECT_FALSE(gun->shoot.value());
}

TEST_F(Desk, TheMouseWorksTheSticksUntilTheKeyboardIsUsedThenAimsAtTheCursorAndFires) {
  glm::vec2 right = ScreenAt({8.0f, 0.0f, 0.0f});
  // A press on the right half works the aiming stick like a finger, fire flag and all.
  ASSERT_GT(right.x, 640.0f);
  router().PointerDown(vq::kLeftMouseButton, right);
  bed.StepFrames(1);
  EXPECT_TRUE(sticks->isShootingPress);
  EXPECT_TRUE(gun->shoot.value());
  router().PointerUp(vq::kLeftMouseButton, right);
  bed.StepFrames(1);
  EXPECT_FALSE(desk->keyboardInUse());

  // A driving key puts the keyboard in use; from then on the cursor aims.
  Tap(vq::Key::W);
  EXPECT_TRUE(desk->keyboardInUse());
  right = ScreenAt({8.0f, 0.0f, 0.0f});
  input().SetMousePosition(right);
  bed.StepFrames(2);
  EXPECT_EQ(desk->aimSource(), DeskControls::AimSource::Mouse);
  ExpectNear(gun->input, {1.0f, 0.0f});
  EXPECT_FALSE(gun->shoot.value());

  // The left button fires wherever it goes down on the sticks' areas (here the driving
  // half), aiming where it went down; no stick moves.
  const glm::vec2 behind = ScreenAt({-3.0f, 0.0f, -6.0f});
  ASSERT_LT(behind.x, 640.0f);
  input().SetMousePosition(behind);
  router().PointerDown(vq::kLeftMouseButton, behind);
  bed.StepFrames(2);
  EXPECT_TRUE(gun->shoot.value());
  EXPECT_FALSE(sticks->isShootingPress);
  EXPECT_EQ(sticks->leftJoystick->Direction(), glm::vec2(0.0f));
  ExpectNear(gun->input, glm::normalize(glm::vec2(-3.0f, -6.0f)));
  router().PointerUp(vq::kLeftMouseButton, behind);
  bed.StepFrames(1);
  EXPECT_FALSE(gun->shoot.value());

  // A click on a control over the sticks (the pause button) is the control's alone.
  vq::Button* pauseButton = nullptr;
  for (vq::Button* b : host.FindComponents<vq::Button>())
    if (b->gameObject().name() == "PauseButton") pauseButton = b;
  ASSERT_NE(pauseButton, nullptr);
  const auto corners = pauseButton->gameObject().GetComponent<vq::RectNode>()->ScreenCorners();
  const glm::vec2 middle = ((*corners)[0] + (*corners)[2]) * 0.5f;
  Pause::Instance()->canPause = true;
  router().PointerDown(vq::kLeftMouseButton, middle);
  EXPECT_FALSE(desk->FireHeld());
  router().PointerUp(vq::kLeftMouseButton, middle);
  EXPECT_TRUE(Pause::Instance()->IsPaused());
}

TEST_F(Desk, WhoeverAimedLastHasTheAim) {
  Tap(vq::Key::Space);
  const glm::vec2 right = ScreenAt({8.0f, 0.0f, 0.0f});
  input().SetMousePosition(right);
  bed.StepFrames(2);
  ExpectNear(gun->input, {1.0f, 0.0f});
  // A controller's (or a finger's) push on the aiming stick takes it.
  sticks->rightJoystick->inputVector = {0.0f, 1.0f};
  bed.StepFrames(2);
  EXPECT_EQ(desk->aimSource(), DeskControls::AimSource::Stick);
  ExpectNear(gun->input, {0.0f, 1.0f});
  sticks->rightJoystick->inputVector = glm::vec2(0.0f);
  bed.StepFrames(2);
  ExpectNear(gun->input, {0.0f, 0.0f});  // still the stick's, let go
  // The cursor only takes it back by moving; the keys while they are held.
  bed.StepFrames(2);
  ExpectNear(gun->input, {0.0f, 0.0f});
  Keys({vq::Key::J}, true);
  bed.StepFrames(2);
  ExpectNear(gun->input, {-1.0f, 0.0f});
  Keys({vq::Key::J}, false);
  input().SetMousePosition(right + glm::vec2(1.0f, 0.0f));
  bed.StepFrames(2);
  EXPECT_EQ(desk->aimSource(), DeskControls::AimSource::Mouse);
  ExpectNear(gun->input, {1.0f, 0.0f});
}

TEST_F(Desk, EverythingIsHeldBackWhileTheCoverBlocksInputOrThePauseMenuIsOpen) {
  // A scene loader whose cover is fading: it blocks input.
  vq::GameObject& loaderObject = host.CreateObject("Loader");
  auto& cover = loaderObject.AddComponent<vq::CanvasGroup>();
  auto& loader = loaderObject.AddComponent<LoadManager>();
  loader.canvasGroup = cover;
  auto hold = [&](bool held) {
    Keys({vq::Key::W, vq::Key::L, vq::Key::Space}, held);
    sticks->isShootingPress = held;
  };
  struct Case {
    const char* what;
    bool coverBlocks;
    bool paused;
    bool heldBack;
  };
  for (const Case& c : {Case{"cover up", true, false, true}, Case{"pause menu open", false, true, true},
                        Case{"neither", false, false, false}}) {
    SCOPED_TRACE(c.what);
    cover.blocksRaycasts = c.coverBlocks;
    Pause* pause = Pause::Instance().get();
    pause->canPause = true;
    if (c.paused) pause->PauseGame();
    hold(true);
    bed.StepFrames(3);
    EXPECT_EQ(vehicle->input == glm::vec2(0.0f), c.heldBack);
    EXPECT_EQ(vehicle->syncInput.value() == glm::vec2(0.0f), c.heldBack);
    EXPECT_EQ(gun->syncInput.value() == glm::vec2(0.0f), c.heldBack);
    EXPECT_EQ(gun->shoot.value(), !c.heldBack);
    hold(false);
    pause->ResumeGame();
    bed.StepFrames(2);
  }
}

}  // namespace
}  // namespace velquor
