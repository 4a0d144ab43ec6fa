// --click: the named controls are clicked in turn, each once it can be clicked and a
// moment after it came up, at the middle of its rectangle.
#include <gtest/gtest.h>

#include "ScriptedClicks.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectNode.hpp"

namespace velquor::app {
namespace {

// Members are built in the order declared, so the device is current before the canvas is created
// on it, and the scope ends before the device is destroyed.
struct ScriptedClicksTest : ::testing::Test {
  vq::Device device{"phone"};
  vq::Device::Scope scope{device};
  vq::GameObject& canvas = device.CreateObject("Canvas");

  ScriptedClicksTest() {
    device.log().SetEchoInfo(false);
    canvas.AddComponent<vq::Canvas>();
  }
  vq::Button& MakeButton(const char* name, glm::vec2 centre) {
    vq::GameObject& o = device.CreateObject(name, &canvas);
    vq::RectNode& rect = o.AddComponent<vq::RectNode>();
    // With both anchors at the parent's bottom left corner, the anchored position is an offset
    // from there, and a click is expected at exactly `centre`.
    rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rect.anchoredPosition = centre;
    rect.sizeDelta = {100.0f, 40.0f};
    return o.AddComponent<vq::Button>();
  }
  // Steps until a click comes due; the frames it took, or -1.
  int FramesToClick(ScriptedClicks& clicks, glm::vec2& at, int limit = 200) {
    // The step comes before the question, so the count starts at zero: a click due on the 30th
    // step returns 29. A timeout leaves `at` as it was.
    for (int f = 0; f < limit; ++f) {
      device.Step(1.0f / 60.0f);
      if (auto p = clicks.Next(device)) {
        at = *p;
        return f;
      }
    }
    return -1;
  }
};

TEST_F(ScriptedClicksTest, ClicksEachNamedControlInTurnOnceItCanBeClicked) {
  MakeButton("Play", {200.0f, 300.0f});
  vq::Button& join = MakeButton("Join", {500.0f, 100.0f});
  join.gameObject().SetActive(false);
  ScriptedClicks clicks({"Play", "Join"});
  glm::vec2 at{0.0f};
  const int first = FramesToClick(clicks, at);
  EXPECT_GE(first, static_cast<int>(ScriptedClicks::kGapSeconds * 60.0) - 1) << "a moment after it came up";
  EXPECT_EQ(at, glm::vec2(200.0f, 300.0f)) << "the middle of its rectangle";
  EXPECT_FALSE(clicks.done());
  // Play is still active here, so these two seconds also show that it is not clicked twice.
  EXPECT_EQ(FramesToClick(clicks, at, 120), -1) << "a hidden control is not clicked";
  join.gameObject().SetActive(true);
  join.interactable = false;
  EXPECT_EQ(FramesToClick(clicks, at, 60), -1) << "nor one that cannot be pressed";
  join.interactable = true;
  // Stops the test on a timeout, since `at` would still hold Play's centre.
  ASSERT_GE(FramesToClick(clicks, at), 0);
  EXPECT_EQ(at, glm::vec2(500.0f, 100.0f));
  EXPECT_TRUE(clicks.done());
  // Both buttons could still be pressed, but the list is used up.
  EXPECT_EQ(FramesToClick(clicks, at, 60), -1);
}

}  // namespace
}  // namespace velquor::app
