/*
 * Sends presses, moves and releases at screen points through a device's pointer router and checks
 * which widget hears of them. Widgets carry a recorder that writes into one journal owned by the
 * fixture, so the order of events across several widgets can be compared as a single list. The
 * press chooses the target from canvas order, sibling order and canvas groups; later events with
 * the same pointer id follow that choice, not the widget now under the pointer. Most checks need
 * just the first journal entry of a tap, while the drag and touch tests compare the whole list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/PointerRouter.hpp"

namespace vq {
namespace {

using vqtest::UiFixture;

// Writes every event it gets into a shared journal as "name:kind".
class Recorder : public Component, public PointerHandler {
 public:
  Recorder(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
  void OnDrag(const PointerEventData& e) override { Note("drag", e); }
  void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
  void OnPointerClick(const PointerEventData& e) override { Note("click", e); }
  // A copy of the latest event of whatever kind, so a test can look at its positions and pointer
  // id after the router has returned.
  PointerEventData last;

 private:
  void Note(const char* kind, const PointerEventData& e) {
    last = e;
    journal_.push_back(name_ + ":" + kind);
  }
  // A reference to the fixture's journal, not a list of its own: entries from different widgets
  // fall into one sequence.
  std::vector<std::string>& journal_;
  std::string name_;
};

class PointerRouterTest : public UiFixture {
 protected:
  std::vector<std::string> journal;
  PointerRouter& router = PointerRouter::Of(dev);

  // The name serves twice, for the object and as the prefix of its journal entries. The recorder
  // sits on the same object as the image, so a hit on the image finds its handler without
  // climbing.
  Recorder& Widget(const std::string& name, GameObject& parent, glm::vec2 position, glm::vec2 size) {
    return MakeImage(name, parent, position, size).gameObject().AddComponent<Recorder>(journal, name);
  }
  // Presses and releases at one point and returns the first entry, "name:down" for the widget that
  // took the press, or an empty string when no recorder heard it. Earlier journal entries are
  // lost.
  std::string Tap(glm::vec2 p) {
    journal.clear();
    router.PointerDown(1, p);
    router.PointerUp(1, p);
    return journal.empty() ? "" : journal.front();
  }
};

TEST_F(PointerRouterTest, TheTopmostTargetTakesThePress) {
  Canvas& low = MakeCanvas("low", 0);
  Canvas& high = MakeCanvas("high", 5);
  Canvas& later = MakeCanvas("later", 0);
  Widget("back", low.gameObject(), {0, 0}, {400, 400});
  Widget("front", low.gameObject(), {100, 100}, {100, 100});  // later sibling: drawn above "back"
  Widget("overlay", high.gameObject(), {300, 300}, {50, 50});
  Widget("sameOrderLater", later.gameObject(), {350, 0}, {50, 50});
  RectNode& hidden = MakeImage("hidden", low.gameObject(), {0, 0}, {50, 50});
  hidden.gameObject().AddComponent<Recorder>(journal, "hidden");
  hidden.gameObject().SetActive(false);

  EXPECT_EQ(Tap({150, 150}), "front:down");
  EXPECT_EQ(Tap({50, 50}), "back:down");  // the inactive widget is passed over
  // The point lies in "back" (0 to 400) and in "overlay" (300 to 350). The canvas with order 5
  // wins over the one with order 0.
  EXPECT_EQ(Tap({320, 320}), "overlay:down");
  // Both canvases have order 0 here, and "back" covers the point too: the canvas made later wins
  // the tie.
  EXPECT_EQ(Tap({360, 10}), "sameOrderLater:down");
  EXPECT_EQ(Tap({900, 600}), "");
  // The order is read again at the next press, so a change needs no rebuilding: "overlay" now lies
  // beneath "back".
  high.sortingOrder = -1;
  EXPECT_EQ(Tap({320, 320}), "back:down");
}

TEST_F(PointerRouterTest, CanvasGroupsAndHandlerlessPanelsDecideWhatIsHit) {
  Canvas& canvas = MakeCanvas("canvas");
  Widget("button", canvas.gameObject(), {0, 0}, {200, 200});
  // A panel over the button whose image has no handler: it shields the button.
  RectNode& panel = MakeImage("panel", canvas.gameObject(), {0, 0}, {200, 200});
  // The panel takes the hit, and neither it nor its ancestors have a handler, so the press ends
  // there and does not fall through to the button.
  EXPECT_EQ(Tap({50, 50}), "");
  // Letting raycasts through the panel's group reaches the button again...
  CanvasGroup& group = panel.gameObject().AddComponent<CanvasGroup>();
  group.blocksRaycasts = false;
  EXPECT_EQ(Tap({50, 50}), "button:down");
  // ...unless a child group below it blocks again on its own.
  RectNode& child = MakeImage("child", panel.gameObject(), {0, 0}, {100, 100});
  child.gameObject().AddComponent<Recorder>(journal, "child");
  // The child has a handler and lies on top, but it inherits the panel group's setting and lets
  // the press through.
  EXPECT_EQ(Tap({50, 50}), "button:down");
  CanvasGroup& own = child.gameObject().AddComponent<CanvasGroup>();
  // Cuts the child off from the panel's group. Its own group was left with blocksRaycasts at its
  // default, which blocks.
  own.ignoreParentGroups = true;
  EXPECT_EQ(Tap({50, 50}), "child:down");
  // A graphic that does not catch pointers is not hit.
  child.gameObject().GetComponent<UiImage>()->raycastTarget = false;
  EXPECT_EQ(Tap({50, 50}), "button:down");
}

TEST_F(PointerRouterTest, AHitWithoutHandlerGoesToTheNearestAncestorHandler) {
  Canvas& canvas = MakeCanvas("canvas");
  Recorder& stick = Widget("stick", canvas.gameObject(), {0, 0}, {300, 300});
  // The knob is hit at (110, 110) but has no recorder, so the press climbs to its parent.
  MakeImage("knob", stick.gameObject(), {100, 100}, {50, 50});
  EXPECT_EQ(Tap({110, 110}), "stick:down");
}

TEST_F(PointerRouterTest, DragAndUpFollowThePressWhereverThePointerGoes) {
  Canvas& canvas = MakeCanvas("canvas");
  Recorder& a = Widget("a", canvas.gameObject(), {0, 0}, {100, 100});
  Widget("b", canvas.gameObject(), {500, 0}, {100, 100});
  router.PointerDown(7, {10, 10});
  router.PointerMove(7, {40, 30});
  // The delta counts from the pointer's previous position: (40, 30) less (10, 10).
  EXPECT_EQ(a.last.delta, glm::vec2(30, 20));
  router.PointerMove(7, {550, 50});  // over "b" now
  // The press position stays where the pointer went down, however many moves follow.
  EXPECT_EQ(a.last.pressPosition, glm::vec2(10, 10));
  EXPECT_EQ(a.last.pointerId, 7);
  router.PointerUp(7, {550, 50});
  EXPECT_EQ(journal, (std::vector<std::string>{"a:down", "a:drag", "a:drag", "a:up"}));  // no click off the widget
  journal.clear();
  router.PointerMove(7, {20, 20});  // not held: nothing
  router.PointerDown(7, {10, 10});
  // Released at another point than the press but still over "a", which is enough for a click. The
  // click comes after the up.
  router.PointerUp(7, {20, 20});
  EXPECT_EQ(journal, (std::vector<std::string>{"a:down", "a:up", "a:click"}));
}

TEST_F(PointerRouterTest, TwoTouchesWorkTwoWidgetsAtOnce) {
  Canvas& canvas = MakeCanvas("canvas");
  Recorder& left = Widget("left", canvas.gameObject(), {0, 0}, {640, 720});
  Recorder& right = Widget("right", canvas.gameObject(), {640, 0}, {640, 720});
  router.PointerDown(0, {100, 100});
  router.PointerDown(1, {1000, 100});
  router.PointerMove(1, {1100, 150});
  router.PointerMove(0, {700, 120});  // the left finger slides over the right widget
  EXPECT_EQ(left.last.position, glm::vec2(700, 120));
  EXPECT_EQ(right.last.position, glm::vec2(1100, 150));
  router.PointerUp(0, {700, 120});
  // Presses are kept by pointer id, so lifting the left finger leaves the right one held.
  EXPECT_TRUE(router.IsPointerDown(1));
  router.PointerMove(1, {1200, 200});
  router.PointerUp(1, {1200, 200});
  // "left" gets its up but no click, because its finger was lifted at x = 700, over "right". The
  // right finger was lifted over its own widget and clicks.
  EXPECT_EQ(journal, (std::vector<std::string>{"left:down", "right:down", "right:drag", "left:drag", "left:up",
                                               "right:drag", "right:up", "right:click"}));
  EXPECT_EQ(router.pressCount(), 0u);
}

TEST_F(PointerRouterTest, AHandlerDestroyedOrDisabledWhileHeldGetsNothingMore) {
  Canvas& canvas = MakeCanvas("canvas");
  Recorder& a = Widget("a", canvas.gameObject(), {0, 0}, {100, 100});
  Recorder& b = Widget("b", canvas.gameObject(), {200, 0}, {100, 100});
  router.PointerDown(1, {10, 10});
  router.PointerDown(2, {210, 10});
  // No frame passes between this and the moves and releases below, so the router must already pass
  // over the object before the device steps.
  dev.Destroy(a.gameObject());
  b.SetEnabled(false);
  router.PointerMove(1, {20, 20});
  router.PointerMove(2, {220, 20});
  router.PointerUp(1, {20, 20});
  router.PointerUp(2, {220, 20});
  EXPECT_EQ(journal, (std::vector<std::string>{"a:down", "b:down"}));
  dev.Step(1 / 60.f);
  EXPECT_EQ(Tap({10, 10}), "");
}

TEST_F(PointerRouterTest, ButtonsClickOnlyWhileInteractable) {
  Canvas& canvas = MakeCanvas("canvas");
  Button& button = MakeImage("button", canvas.gameObject(), {0, 0}, {100, 100}).gameObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  Tap({50, 50});
  EXPECT_EQ(clicks, 1);
  CanvasGroup& group = canvas.gameObject().AddComponent<CanvasGroup>();
  // The group sits on the canvas, an ancestor of the button, and its setting reaches down to it.
  group.interactable = false;
  Tap({50, 50});
  // A press made from code obeys the group as a tap does.
  button.Press();
  EXPECT_EQ(clicks, 1);
  // The group is switched back on so that the button's own flag alone holds back the next click.
  group.interactable = true;
  button.interactable = false;
  Tap({50, 50});
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace vq
