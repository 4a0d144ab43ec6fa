/*
 * Checks where a rectangle ends up on the screen, given its anchors, pivot, offset, size, turn and
 * scale, and the way back from a wanted screen position to those values. The screen is 1280 by 720
 * with y pointing up, and expected numbers are worked out by hand. Corners come back as an
 * optional array in which index 0 is the node's lower-left and index 2 its upper-right. Nodes
 * under a world-space canvas have no screen position until that canvas is given a projection.
 */
#include <gtest/gtest.h>

#include "UiFixture.hpp"

namespace vq {
namespace {

using RectNodeTest = vqtest::UiFixture;

// Compares each axis on its own, since thirds and turned corners are not exact in float. `what`
// names the case in a failure.
void ExpectNear(glm::vec2 actual, glm::vec2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

struct LayoutCase {
  const char* name;
  // Where the anchors coincide, sizeDelta is the size; where they lie apart, it is added to the
  // span between them. For "stretched with insets" the width is 1280 - 40 = 1240 and the pivot is
  // at 640 + 5 = 645, which gives x from 25 to 1265.
  glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  float rotation;
  glm::vec2 scale;
  // These are the node's own corners and turn with it. In the rotated case the offset (100, 50)
  // becomes (-50, 100), so the "upper right" is at (250, 200), left of the "lower left".
  glm::vec2 lowerLeft, upperRight;  // expected screen corners
};

TEST_F(RectNodeTest, ResolvesAnchorsPivotSizeRotationAndScaleToScreenCorners) {
  const LayoutCase cases[] = {
      {"pinned to the centre",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {200, 100},
       0,
       {1, 1},
       {540, 310},
       {740, 410}},
      {"pinned to the top right, pivot at its own top right",
       {1, 1},
       {1, 1},
       {1, 1},
       {-10, -20},
       {100, 50},
       0,
       {1, 1},
       {1170, 650},
       {1270, 700}},
      {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {5, 0}, {-40, -20}, 0, {1, 1}, {25, 10}, {1265, 710}},
      {"stretched across the bottom third",
       {0, 0},
       {1, 0.3333333f},
       {0, 0},
       {0, 0},
       {0, 0},
       0,
       {1, 1},
       {0, 0},
       {1280, 240}},
      {"scaled about its pivot",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 100},
       0,
       {2, 0.5f},
       {540, 335},
       {740, 385}},
      // Turned a quarter counter-clockwise about its lower-left pivot: the lower-left
      // corner stays, the upper-right corner swings to the left.
      {"rotated about its pivot", {0, 0}, {0, 0}, {0, 0}, {300, 100}, {100, 50}, 90, {1, 1}, {300, 100}, {250, 200}},
  };
  Canvas& canvas = MakeCanvas("canvas");
  for (const LayoutCase& c : cases) {
    RectNode& node = MakeNode(c.name, canvas.gameObject(), {0, 0}, {0, 0});
    node.SetAnchors(c.anchorMin, c.anchorMax);
    node.pivot = c.pivot;
    node.anchoredPosition = c.anchoredPosition;
    node.sizeDelta = c.sizeDelta;
    node.rotation = c.rotation;
    node.scale = c.scale;
    const auto corners = node.ScreenCorners();
    // Stops the test here if there are no corners, since the lines below dereference the optional.
    ASSERT_TRUE(corners) << c.name;
    ExpectNear((*corners)[0], c.lowerLeft, c.name);
    ExpectNear((*corners)[2], c.upperRight, c.name);
  }
}

TEST_F(RectNodeTest, ChildrenFollowTheirParentsTurnAndTheCanvasScale) {
  // Reference 1920x1080 on a 1280x720 screen: one canvas unit is 2/3 of a pixel.
  Canvas& canvas = MakeCanvas("canvas");
  canvas.scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
  canvas.referenceResolution = {1920, 1080};
  // Width and height give the same ratio, 1280/1920 and 720/1080, so the result does not depend on
  // which of them is matched.
  EXPECT_NEAR(canvas.ScaleFactor(), 2.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(canvas.Size().x, 1920.0f, 1e-2f);

  RectNode& parent = MakeNode("parent", canvas.gameObject(), {300, 300}, {200, 100});
  parent.rotation = 90.0f;
  RectNode& child = MakeNode("child", parent.gameObject(), {0, 0}, {30, 30});
  child.SetAnchors({1, 0}, {1, 0});  // the parent's lower-right corner
  // The parent's lower-right corner (200 units along its turned x axis) is straight
  // above its pivot: (300, 500) units = (200, 333.3) pixels.
  ExpectNear(*child.ScreenPivot(), glm::vec2(300, 500) * (2.0f / 3.0f), "child pivot");
  // 30 units times 2/3. The size is measured along the node's own axes, so the parent's turn does
  // not alter it.
  EXPECT_NEAR(child.ScreenSize().x, 20.0f, 1e-3f);

  // Moving a node to a screen point lands its pivot there, even under the turned parent.
  ASSERT_TRUE(child.SetScreenPosition({640, 360}));
  ExpectNear(*child.ScreenPivot(), {640, 360}, "moved pivot");
}

TEST_F(RectNodeTest, OffsetSettersKeepTheOppositeCorner) {
  Canvas& canvas = MakeCanvas("canvas");
  RectNode& node = MakeNode("node", canvas.gameObject(), {100, 100}, {200, 100});
  // Off centre on both axes, so a setter that ignored the pivot would move the wrong corner. In a
  // 200 by 100 rectangle this pivot lies (50, 75) from the lower-left, hence the position (150,
  // 175).
  node.pivot = {0.25f, 0.75f};
  node.anchoredPosition = {150, 175};  // lower-left stays at (100, 100)
  const glm::vec2 upperRight = (*node.ScreenCorners())[2];
  // The size has to grow from 200 by 100 to 260 by 140 to keep the upper-right at (300, 200), and
  // the pivot's position moves with it.
  node.SetOffsetMin({40, 60});
  ExpectNear((*node.ScreenCorners())[0], {40, 60}, "new lower-left");
  ExpectNear((*node.ScreenCorners())[2], upperRight, "kept upper-right");
  node.SetOffsetMax({500, 400});
  ExpectNear((*node.ScreenCorners())[0], {40, 60}, "kept lower-left");
  ExpectNear((*node.ScreenCorners())[2], {500, 400}, "new upper-right");

  // The order is left, bottom, right, top. The far sides count inward from the screen's edges:
  // 1280 - 30 = 1250 and 720 - 40 = 680.
  node.SetInsets(10, 20, 30, 40);
  ExpectNear((*node.ScreenCorners())[0], {10, 20}, "inset lower-left");
  ExpectNear((*node.ScreenCorners())[2], {1250, 680}, "inset upper-right");
}

TEST_F(RectNodeTest, HitTestFollowsTheTurnedShapeAndIgnoresEmptyRects) {
  Canvas& canvas = MakeCanvas("canvas");
  RectNode& node = MakeNode("diamond", canvas.gameObject(), {640, 360}, {100, 100});
  node.pivot = {0.5f, 0.5f};
  node.rotation = 45.0f;
  // Half the diagonal of a 100 by 100 square is about 70.7, so 69 straight up is still inside.
  EXPECT_TRUE(node.ContainsScreenPoint({640, 360 + 69}));        // inside the top tip
  // Inside the unturned square, whose half side is 50, but outside the diamond, where the two
  // distances together may not exceed about 70.7: here they make 98.
  EXPECT_FALSE(node.ContainsScreenPoint({640 + 49, 360 + 49}));  // the unturned square's corner
  node.sizeDelta = {0, 100};
  // The point is the pivot itself, yet a rectangle without width contains nothing.
  EXPECT_FALSE(node.ContainsScreenPoint({640, 360}));
}

TEST_F(RectNodeTest, WorldSpaceCanvasReachesTheScreenOnlyThroughItsProjection) {
  Canvas& canvas = MakeCanvas("world");
  canvas.renderMode = Canvas::RenderMode::WorldSpace;
  canvas.worldSize = {200, 100};
  canvas.transform().SetPosition({10, 2, 0});
  canvas.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  // The position (100, 50) is the middle of the 200 by 100 canvas, so its pivot falls on the
  // canvas's own position, (10, 2, 0), whatever the scale.
  RectNode& node = MakeNode("label", canvas.gameObject(), {100, 50}, {20, 20});
  node.pivot = {0.5f, 0.5f};
  EXPECT_FALSE(node.ScreenPivot());
  // Without a projection a screen point cannot be turned back either, and the call reports that by
  // returning false.
  EXPECT_FALSE(node.SetScreenPosition({1, 1}));
  const glm::vec3 world = node.WorldPivot();
  EXPECT_NEAR(world.x, 10.0f, 1e-4f);
  EXPECT_NEAR(world.y, 2.0f, 1e-4f);
  // Turns the world pivot (10, 2) into (1000, 200). Once it is set, the same node has a screen
  // position.
  canvas.worldToScreen = [](const glm::vec3& p) { return glm::vec3(p.x * 100.0f, p.y * 100.0f, 5.0f); };
  ExpectNear(*node.ScreenPivot(), {1000, 200}, "projected pivot");
}

}  // namespace
}  // namespace vq
