/*
 * Checks toggles, input fields and the draw list on a device with a 1280x720 screen. Each test
 * builds a small tree under one or two canvases, then sends presses through the device's
 * PointerRouter or calls the widgets directly, and reads back their state. Nodes are pinned at the
 * lower left, so a press at {10, 10} lands inside the widget under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/PointerRouter.hpp"
#include "platform/ui/Toggle.hpp"
#include "platform/ui/UiDrawList.hpp"

namespace vq {
namespace {

using WidgetTest = vqtest::UiFixture;

TEST_F(WidgetTest, ToggleFlipsOnClickAndReportsOnlyChanges) {
  Canvas& canvas = MakeCanvas("canvas");
  RectNode& node = MakeImage("toggle", canvas.gameObject(), {0, 0}, {50, 50});
  Toggle& toggle = node.gameObject().AddComponent<Toggle>();
  UiImage& check = MakeImage("check", node.gameObject(), {0, 0}, {50, 50}).gameObject().AddComponent<UiImage>();
  check.raycastTarget = false;
  toggle.graphic = Ref<Graphic>(&check);
  std::vector<bool> changes;
  toggle.onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
  // The toggle starts off; one frame passes before its graphic is expected to be disabled.
  dev.Step(1 / 60.f);
  EXPECT_FALSE(check.enabled());

  PointerRouter::Of(dev).PointerDown(1, {10, 10});
  PointerRouter::Of(dev).PointerUp(1, {10, 10});
  EXPECT_TRUE(toggle.isOn());
  EXPECT_TRUE(check.enabled());
  toggle.SetIsOn(true);  // no change, no call
  // Switches off silently: a notification here would put a false between the two trues. The next
  // call is then a real change and gives the second true.
  toggle.SetIsOnWithoutNotify(false);
  toggle.SetIsOn(true);
  EXPECT_EQ(changes, (std::vector<bool>{true, true}));
}

TEST_F(WidgetTest, InputFieldKeepsTheLimitShowsTextLiterallyAndEndsEditOnPressElsewhere) {
  Canvas& canvas = MakeCanvas("canvas");
  RectNode& node = MakeImage("field", canvas.gameObject(), {0, 0}, {300, 40});
  InputField& field = node.gameObject().AddComponent<InputField>();
  Text& shown = MakeNode("text", node.gameObject(), {0, 0}, {300, 40}).gameObject().AddComponent<Text>();
  field.textComponent = Ref<Text>(&shown);
  field.characterLimit = 5;
  std::vector<std::string> ended;
  field.onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });

  field.InsertText("ignored");  // not focused yet
  EXPECT_EQ(field.text(), "");
  PointerRouter& router = PointerRouter::Of(dev);
  router.PointerDown(1, {10, 10});
  router.PointerUp(1, {10, 10});
  ASSERT_TRUE(field.isFocused());
  // The limit counts characters, not bytes. Three from the tag and two ñ make five, though they
  // take seven bytes in UTF-8, so xyz no longer fits.
  field.InsertText("<b>\n\xC3\xB1\xC3\xB1xyz");    // "<b>" + newline + "ññxyz"
  EXPECT_EQ(field.text(), "<b>\xC3\xB1\xC3\xB1");  // five characters, the line break dropped
  // Takes away one whole ñ, both of its bytes, so the text stays valid UTF-8.
  field.DeleteBackward();
  EXPECT_EQ(field.text(), "<b>\xC3\xB1");
  EXPECT_EQ(shown.ShownText(), "<b>\xC3\xB1");  // markup typed by the player stays literal
  EXPECT_FALSE(shown.richText);

  router.PointerDown(2, {900, 600});  // a press on nothing ends the edit
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"<b>\xC3\xB1"}));
  // Setting the text needs no focus, unlike InsertText, but is cut to the same limit.
  field.SetText("abcdefgh");
  EXPECT_EQ(field.text(), "abcde");
}

TEST_F(WidgetTest, DrawListGoesBackToFrontWithGroupAlphaMultipliedIn) {
  // Created first but with the higher sorting order, so its image comes last in the list.
  Canvas& top = MakeCanvas("top", 1);
  Canvas& bottom = MakeCanvas("bottom", 0);
  MakeImage("above", top.gameObject(), {0, 0}, {10, 10});
  RectNode& panel = MakeImage("panel", bottom.gameObject(), {0, 0}, {100, 100});
  Text& label = MakeNode("label", panel.gameObject(), {0, 0}, {100, 20}).gameObject().AddComponent<Text>();
  label.text = "<color=#ffffff80>hi</color> there";
  CanvasGroup& outer = bottom.gameObject().AddComponent<CanvasGroup>();
  CanvasGroup& inner = panel.gameObject().AddComponent<CanvasGroup>();
  outer.alpha = 0.5f;
  inner.alpha = 0.5f;
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(label.gameObject()), 0.25f);

  auto items = CollectUiDrawItems(dev);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind, UiDrawItem::Kind::Image);
  EXPECT_FLOAT_EQ(items[0].colour.a, 0.25f);
  ASSERT_EQ(items[1].kind, UiDrawItem::Kind::Text);
  ASSERT_EQ(items[1].runs.size(), 2u);
  // The tag's alpha of hex 80 is 128 of 255 and multiplies the groups' 0.25, giving about 0.125.
  // The untagged run keeps 0.25.
  EXPECT_NEAR(items[1].runs[0].colour.a, 0.25f * 128 / 255.0f, 1e-5f);
  EXPECT_FLOAT_EQ(items[1].runs[1].colour.a, 0.25f);
  EXPECT_EQ(items[2].image->gameObject().name(), "above");

  outer.alpha = 0.0f;
  inner.ignoreParentGroups = true;  // the panel's subtree no longer fades with the canvas
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(label.gameObject()), 0.5f);
  EXPECT_EQ(CollectUiDrawItems(dev).size(), 3u);
  inner.ignoreParentGroups = false;  // fully transparent items are left out
  // Panel and label now have alpha 0.5 x 0 = 0, which leaves just the image on the other canvas.
  items = CollectUiDrawItems(dev);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].image->gameObject().name(), "above");
}

}  // namespace
}  // namespace vq
