/*
 * Sends pointer events through the router to sticks built on a canvas, and checks the stick value,
 * the knob, whether the base shows and the fire flag. A test builds its sticks with MakeStick,
 * sets their options, steps the device once and then sends down, move and up under a finger id.
 * Results are read straight after the events with no further step, so the sticks have to act
 * within the router's calls. Direction belongs to each stick, while the fire flag is shared
 * through the one JoystickInstance.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/Device.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/PointerRouter.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/UiImage.hpp"
#include "progression/SettingsFlags.hpp"
#include "vehicle/FixedJoystick.hpp"
#include "vehicle/FloatingJoystick.hpp"
#include "vehicle/JoystickInstance.hpp"
#include "vehicle/VariableJoystick.hpp"

namespace velquor {
namespace {

// A 1280x720 screen-space canvas at scale 1 with the scene's stick holder. Each stick
// takes one half of the screen as its touch area; its base is 200 pixels wide (r = 100)
// and starts centred at (300, 300) within that half.
class JoystickTest : public ::testing::Test {
 protected:
  // The device has to stay the first member: members are built in the order they are declared, and
  // the scope and the router are made from it.
  vq::Device dev{"phone"};
  vq::Device::Scope scope{dev};
  vq::PointerRouter& router = vq::PointerRouter::Of(dev);
  vq::Canvas* canvas = nullptr;
  JoystickInstance* sticks = nullptr;

  JoystickTest() {
    vq::Screen::Of(dev).SetSize({1280, 720});
    canvas = &dev.CreateObject("Canvas").AddComponent<vq::Canvas>();
    sticks = &dev.CreateObject("JoystickInstance").AddComponent<JoystickInstance>();
  }

  // Both anchors are the same point, so `size` is the full size in pixels and `position` counts
  // from that point of the parent: {0, 0} is the corner where its coordinates start, {0.5, 0.5}
  // its middle.
  vq::RectNode& Node(const std::string& name, vq::GameObject& parent, glm::vec2 anchor, glm::vec2 position,
                     glm::vec2 size) {
    vq::GameObject& o = dev.CreateObject(name, &parent);
    vq::RectNode& r = o.AddComponent<vq::RectNode>();
    r.SetAnchors(anchor, anchor);
    r.anchoredPosition = position;
    r.sizeDelta = size;
    o.AddComponent<vq::UiImage>();
    return r;
  }

  // Builds the touch area, the base inside it and the knob inside the base, for any kind of stick.
  // The area is 640 wide and centred at x = 320 or 960, so two sticks fill the screen without
  // overlapping. Base and knob have raycastTarget off, which leaves the area as the one target for
  // touches.
  template <class Kind>
  Kind& MakeStick(bool rightHalf) {
    vq::RectNode& area = Node(rightHalf ? "RightStick" : "LeftStick", canvas->gameObject(), {0, 0},
                              {rightHalf ? 960.0f : 320.0f, 360.0f}, {640, 720});
    area.gameObject().GetComponent<vq::UiImage>()->colour.a = 0.0f;  // invisible, still touchable
    Kind& stick = area.gameObject().AddComponent<Kind>();
    vq::RectNode& base = Node("Background", area.gameObject(), {0, 0}, {300, 300}, {200, 200});
    base.gameObject().GetComponent<vq::UiImage>()->raycastTarget = false;
    vq::RectNode& knob = Node("Handle", base.gameObject(), {0.5f, 0.5f}, {0, 0}, {60, 60});
    knob.gameObject().GetComponent<vq::UiImage>()->raycastTarget = false;
    // Base and knob are made after the stick component, so they are wired here; the tests run the
    // first step only once this is done.
    stick.background = vq::Ref<vq::RectNode>(&base);
    stick.handle = vq::Ref<vq::RectNode>(&knob);
    return stick;
  }

  bool BaseShown(const Joystick& stick) const { return stick.background->gameObject().activeSelf(); }
  // The knob is anchored to the middle of its base, so this is its offset from the base's centre
  // in pixels.
  glm::vec2 Knob(const Joystick& stick) const { return stick.handle->anchoredPosition; }
};

void ExpectNear(glm::vec2 actual, glm::vec2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
}

struct DragCase {
  const char* name;
  glm::vec2 drag;  // pointer position minus the stick's centre
  JoystickMode mode;
  float handleLimit;
  glm::vec2 input;
  glm::vec2 knob;
};

const DragCase kDragCases[] = {
    {"half way right", {50, 0}, JoystickMode::AllAxis, 1, {0.5f, 0}, {50, 0}},
    {"beyond the rim", {300, 0}, JoystickMode::AllAxis, 1, {1, 0}, {100, 0}},
    {"on the rim diagonally", {60, 80}, JoystickMode::AllAxis, 1, {0.6f, 0.8f}, {60, 80}},
    {"beyond the rim diagonally", {120, 160}, JoystickMode::AllAxis, 1, {0.6f, 0.8f}, {60, 80}},
    {"horizontal only", {30, 40}, JoystickMode::Horizontal, 1, {0.3f, 0}, {30, 0}},
    {"vertical only", {30, 40}, JoystickMode::Vertical, 1, {0, 0.4f}, {0, 40}},
    {"knob limited to half", {300, 0}, JoystickMode::AllAxis, 0.5f, {1, 0}, {50, 0}},
    {"no dead zone", {0.5f, 0}, JoystickMode::AllAxis, 1, {0.005f, 0}, {0.5f, 0}},
    {"down and left", {-100, -0.0f}, JoystickMode::AllAxis, 1, {-1, 0}, {-100, 0}},
};

TEST_F(JoystickTest, EveryKindTurnsADragIntoTheSameStickValueAboutItsCentre) {
  FloatingJoystick& floating = MakeStick<FloatingJoystick>(false);
  FixedJoystick& fixed = MakeStick<FixedJoystick>(true);
  dev.Step(1 / 60.f);
  // The right half starts at x = 640 and the base sits 300 into it, hence 940.
  ExpectNear(fixed.joystickPosition, {940, 300}, "fixed centre: the base's place on the screen");

  for (const DragCase& c : kDragCases) {
    floating.joystickMode = fixed.joystickMode = c.mode;
    floating.handleLimit = fixed.handleLimit = c.handleLimit;

    const glm::vec2 touch{200, 500};  // the floating stick's centre is where the finger lands
    router.PointerDown(1, touch);
    EXPECT_EQ(floating.Direction(), glm::vec2(0)) << c.name;  // a touch alone does not deflect
    router.PointerMove(1, touch + c.drag);
    ExpectNear(floating.Direction(), c.input, std::string("floating: ") + c.name);
    ExpectNear(Knob(floating), c.knob, std::string("floating knob: ") + c.name);
    router.PointerUp(1, touch + c.drag);
    EXPECT_EQ(floating.inputVector, glm::vec2(0)) << c.name;

    // The longest drag, 300 to the right, lands at x = 1240, still within the touch area that ends
    // at 1280.
    router.PointerDown(2, fixed.joystickPosition + c.drag);  // a touch is already a drag
    ExpectNear(fixed.Direction(), c.input, std::string("fixed: ") + c.name);
    ExpectNear(Knob(fixed), c.knob, std::string("fixed knob: ") + c.name);
    router.PointerUp(2, fixed.joystickPosition + c.drag);
    EXPECT_EQ(fixed.inputVector, glm::vec2(0)) << c.name;
    // Unlike the floating stick, which leaves its knob where it was let go, the fixed one puts it
    // back in the middle.
    EXPECT_EQ(Knob(fixed), glm::vec2(0)) << c.name;
  }
}

TEST_F(JoystickTest, VariableStickUsesItsFixedPlaceOrTheTouchPoint) {
  VariableJoystick& stick = MakeStick<VariableJoystick>(false);
  // Set before the first step, by the end of which the base has moved here from the (300, 300)
  // that MakeStick gave it.
  stick.fixedScreenPosition = {250, 200};
  dev.Step(1 / 60.f);
  EXPECT_TRUE(BaseShown(stick));
  EXPECT_EQ(stick.background->anchoredPosition, glm::vec2(250, 200));

  router.PointerDown(1, {100, 600});  // fixed: the touch does not move the base
  // In fixed mode the drag counts from the base, not from the touch at (100, 600): the finger goes
  // to (310, 280), which is (60, 80) off the base and reads (0.6, 0.8).
  router.PointerMove(1, glm::vec2(250, 200) + kDragCases[2].drag);
  ExpectNear(stick.Direction(), kDragCases[2].input, "fixed mode");
  router.PointerUp(1, {0, 0});
  EXPECT_TRUE(BaseShown(stick));
  EXPECT_EQ(Knob(stick), glm::vec2(0));

  // Going over to floating hides the base at once, without a step or a touch; it then shows from
  // touch to release.
  stick.ChangeFixed(false);
  EXPECT_FALSE(stick.isFixed);
  EXPECT_FALSE(BaseShown(stick));
  router.PointerDown(1, {400, 500});
  EXPECT_TRUE(BaseShown(stick));
  ExpectNear(*stick.background->ScreenPivot(), {400, 500}, "base under the finger");
  router.PointerMove(1, glm::vec2(400, 500) + kDragCases[3].drag);
  ExpectNear(stick.Direction(), kDragCases[3].input, "floating mode");
  router.PointerUp(1, {0, 0});
  EXPECT_FALSE(BaseShown(stick));
  EXPECT_EQ(stick.inputVector, glm::vec2(0));
}

TEST_F(JoystickTest, FireStickRaisesAndLowersTheFireFlagWithinTheTouchEvents) {
  FloatingJoystick& aim = MakeStick<FloatingJoystick>(true);
  // This option ties a stick's touches to the fire flag; `drive` keeps the default, so its touches
  // must leave the flag alone.
  aim.isShootJoystick = true;
  FloatingJoystick& drive = MakeStick<FloatingJoystick>(false);
  sticks->leftJoystick = vq::Ref<Joystick>(&drive);
  sticks->rightJoystick = vq::Ref<Joystick>(&aim);
  dev.Step(1 / 60.f);

  router.PointerDown(5, {200, 200});  // the driving stick never fires
  EXPECT_FALSE(sticks->isShootingPress);
  router.PointerUp(5, {200, 200});
  router.PointerDown(6, {1000, 300});
  EXPECT_TRUE(sticks->isShootingPress);
  router.PointerUp(6, {1000, 300});
  EXPECT_FALSE(sticks->isShootingPress);  // cleared before the next frame's trigger runs
}

TEST_F(JoystickTest, ShownFloatingStickAppearsUnderTheFingerAndGoesOnRelease) {
  FloatingJoystick& stick = MakeStick<FloatingJoystick>(false);
  dev.Step(1 / 60.f);
  EXPECT_TRUE(BaseShown(stick));  // left as the scene has it until touched
  router.PointerDown(1, {150, 450});
  EXPECT_TRUE(BaseShown(stick));
  ExpectNear(*stick.background->ScreenPivot(), {150, 450}, "base under the finger");
  // 40 pixels right of where the finger landed, which puts the knob at (40, 0).
  router.PointerMove(1, {190, 450});
  router.PointerUp(1, {190, 450});
  EXPECT_FALSE(BaseShown(stick));
  EXPECT_EQ(Knob(stick), glm::vec2(40, 0));  // the knob stays until the next touch
  router.PointerDown(1, {300, 300});
  EXPECT_TRUE(BaseShown(stick));
  EXPECT_EQ(Knob(stick), glm::vec2(0));
}

TEST_F(JoystickTest, HiddenFloatingSticksAreNeverDrawnYetSteerAndFire) {
  // Set before the first step, after which both bases must already be hidden.
  SettingsFlags::Current().HideJoystick = true;
  FloatingJoystick& aim = MakeStick<FloatingJoystick>(true);
  aim.isShootJoystick = true;
  FloatingJoystick& drive = MakeStick<FloatingJoystick>(false);
  dev.Step(1 / 60.f);
  EXPECT_FALSE(BaseShown(drive));
  EXPECT_FALSE(BaseShown(aim));

  router.PointerDown(1, {200, 200});
  router.PointerDown(2, {1000, 400});
  EXPECT_FALSE(BaseShown(drive));
  EXPECT_TRUE(sticks->isShootingPress);
  // 60 pixels from the landing point read 0.6; the aiming finger's 100 to the left are the whole
  // radius and read -1.
  router.PointerMove(1, {200, 260});
  router.PointerMove(2, {900, 400});
  ExpectNear(drive.Direction(), {0, 0.6f}, "hidden driving stick");
  ExpectNear(aim.Direction(), {-1, 0}, "hidden aiming stick");
  EXPECT_FALSE(BaseShown(drive));
  router.PointerUp(2, {900, 400});
  EXPECT_FALSE(sticks->isShootingPress);
}

TEST_F(JoystickTest, TwoFingersDriveAndAimAtOnce) {
  FloatingJoystick& drive = MakeStick<FloatingJoystick>(false);
  FloatingJoystick& aim = MakeStick<FloatingJoystick>(true);
  aim.isShootJoystick = true;
  dev.Step(1 / 60.f);

  router.PointerDown(10, {300, 300});
  router.PointerDown(11, {1000, 300});
  router.PointerMove(10, {300, 350});
  router.PointerMove(11, {1000 + 60, 300 - 80});
  // x = 700 is past the border between the halves at 640, yet the finger keeps the stick it went
  // down on: 400 from its landing point, cut to (1, 0).
  router.PointerMove(10, {700, 300});  // the driving finger strays over the aiming half
  ExpectNear(drive.Direction(), {1, 0}, "driving");
  ExpectNear(aim.Direction(), {0.6f, -0.8f}, "aiming");
  EXPECT_TRUE(sticks->isShootingPress);

  // Lifted over the aiming half, this finger must still release the driving stick and leave the
  // aiming one as it is.
  router.PointerUp(10, {700, 300});
  EXPECT_EQ(drive.Direction(), glm::vec2(0));
  ExpectNear(aim.Direction(), {0.6f, -0.8f}, "still aiming");
  EXPECT_TRUE(sticks->isShootingPress);
  router.PointerUp(11, {1060, 220});
  EXPECT_FALSE(sticks->isShootingPress);
}

TEST_F(JoystickTest, OneFingerHoldsAStickAndASecondOnTheSameStickIsIgnored) {
  FloatingJoystick& aim = MakeStick<FloatingJoystick>(true);
  aim.isShootJoystick = true;
  dev.Step(1 / 60.f);

  router.PointerDown(20, {1000, 300});
  router.PointerMove(20, {1000 + 60, 300 + 80});
  router.PointerDown(21, {900, 200});  // a second finger on the same stick
  // Taken as a drag of its own this would read (-1, 0); the stick has to keep the first finger's
  // (0.6, 0.8).
  router.PointerMove(21, {800, 200});
  ExpectNear(aim.Direction(), {0.6f, 0.8f}, "the first finger still aims");
  router.PointerUp(21, {800, 200});
  EXPECT_TRUE(sticks->isShootingPress);  // the fire flag follows the holding finger
  ExpectNear(aim.Direction(), {0.6f, 0.8f}, "after the second finger lifts");
  router.PointerUp(20, {1060, 380});
  EXPECT_FALSE(sticks->isShootingPress);
  EXPECT_EQ(aim.Direction(), glm::vec2(0));
}

TEST_F(JoystickTest, AStickTakenAwayWhileHeldLetsGo) {
  FloatingJoystick& drive = MakeStick<FloatingJoystick>(false);
  FloatingJoystick& aim = MakeStick<FloatingJoystick>(true);
  aim.isShootJoystick = true;
  dev.Step(1 / 60.f);

  router.PointerDown(30, {300, 300});
  router.PointerMove(30, {300, 400});
  router.PointerDown(31, {1000, 300});
  EXPECT_TRUE(sticks->isShootingPress);
  // No PointerUp comes for fingers 30 and 31, so hiding the canvas has to release both sticks by
  // itself; otherwise the vehicle would go on driving and firing. The checks follow without a
  // step, so it must happen within this call.
  canvas->gameObject().SetActive(false);  // the HUD is hidden mid-touch
  EXPECT_EQ(drive.Direction(), glm::vec2(0));
  EXPECT_FALSE(sticks->isShootingPress);
  canvas->gameObject().SetActive(true);
  // Finger 31 was never lifted, so the stick must have forgotten it; if not, this touch would be
  // ignored as a second finger.
  router.PointerDown(32, {1000, 300});  // the stick takes a new touch afterwards
  EXPECT_TRUE(sticks->isShootingPress);
}

}  // namespace
}  // namespace velquor
