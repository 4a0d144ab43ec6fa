// UI drawing in screen pixels (bottom-left origin) on top of the scene.
#include <vector>

#include "RenderFixture.hpp"

namespace vq {
namespace {

using vqtest::ColourDistance;
using vqtest::RenderFixture;

// The empty scene is expected to clear to exactly this colour, which is why some checks below ask
// for a distance of 0 from it.
const glm::u8vec4 kBlack{0, 0, 0, 255};
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Fractions of a pixel are dropped by the casts. The high threshold leaves faint edge pixels
// unlit, so sample points should lie well inside or well outside a shape.
bool IsLit(const Image& image, glm::vec2 point) {
  return ColourDistance(image.PixelFromBottom(static_cast<int>(point.x), static_cast<int>(point.y)), kBlack) > 300;
}

class CanvasRenderTest : public RenderFixture {
 protected:
  // Tests queue their canvas calls first and call this last. They add nothing to the scene, so
  // whatever differs from the background was drawn by the canvas.
  Image DrawCanvasOnly() { return RenderAndCapture(MakeCamera({0, 0, -5}, {0, 0, 0})); }
};

TEST_F(CanvasRenderTest, RectanglesLandOnTheirPixelsFromTheBottomLeft) {
  // The arguments are the lower left corner and the size, so the red area spans x 10 to 40 and y
  // 20 to 60. The two dark samples lie 5 pixels beyond its top and right edges.
  renderer_->Canvas().DrawRect({10.0f, 20.0f}, {30.0f, 40.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
  const Image image = DrawCanvasOnly();
  const glm::u8vec4 inside = image.PixelFromBottom(25, 40);
  EXPECT_GT(inside.r, 250);
  EXPECT_EQ(inside.g, 0);
  EXPECT_EQ(ColourDistance(image.PixelFromBottom(25, 65), kBlack), 0);  // above it
  EXPECT_EQ(ColourDistance(image.PixelFromBottom(45, 40), kBlack), 0);  // right of it
}

TEST_F(CanvasRenderTest, AlphaBlendsOverWhatIsBelow) {
  renderer_->Canvas().DrawRect({0.0f, 0.0f}, {50.0f, 50.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
  // Order matters: half-transparent black over white gives 255 x 0.5, about 128, while the other
  // way round the pixel would stay white. The tolerance of 3 allows for rounding.
  renderer_->Canvas().DrawRect({0.0f, 0.0f}, {50.0f, 50.0f}, {0.0f, 0.0f, 0.0f, 0.5f});
  const glm::u8vec4 pixel = DrawCanvasOnly().PixelFromBottom(25, 25);
  EXPECT_NEAR(pixel.r, 128, 3);
}

// A clip keeps what follows it inside its rectangle, text included, and ends at ClearClip.
TEST_F(CanvasRenderTest, AClipCutsWhatFollowsItUntilCleared) {
  Canvas2D& canvas = renderer_->Canvas();
  // Unlike DrawRect, this takes two opposite corners: the clip spans 20 to 60 on both axes, and
  // the sample at x = 70 would be lit if the second pair were a size.
  canvas.SetClip({20.0f, 20.0f}, {60.0f, 60.0f});
  canvas.DrawRect({0.0f, 0.0f}, {100.0f, 100.0f}, kWhite);
  canvas.ClearClip();
  canvas.DrawRect({120.0f, 0.0f}, {40.0f, 40.0f}, kWhite);
  const Image image = DrawCanvasOnly();
  EXPECT_TRUE(IsLit(image, {40.0f, 40.0f}));
  // Each point is 10 pixels outside one side of the clip but still inside the 100 x 100 rectangle,
  // so only the clip can keep it dark.
  for (const glm::vec2 outside : {glm::vec2(10, 40), glm::vec2(70, 40), glm::vec2(40, 10), glm::vec2(40, 70)})
    EXPECT_FALSE(IsLit(image, outside)) << outside.x << "," << outside.y;
  EXPECT_TRUE(IsLit(image, {140.0f, 20.0f}));  // after the clip was cleared
}

// Which sample points of a 100×100 quad centred at (160, 120) are filled.
struct FillCase {
  const char* name;
  FillMethod method;
  // Share of the quad that is drawn, from 0 to 1. FillMethod::None ignores it, as the "whole" case
  // shows by passing 0.3 and expecting all four points lit.
  float amount;
  bool fromRight;
  bool clockwise;
  // Degrees counter-clockwise. The fill turns with the quad, so a left half turned by 180 ends up
  // on the right.
  float rotation;
  std::vector<glm::vec2> filled;
  std::vector<glm::vec2> empty;
};

TEST_F(CanvasRenderTest, FillsCoverTheirShareOfTheQuad) {
  // The samples sit 30 pixels from the centre on both axes, one in each quadrant and 20 pixels
  // inside the quad's edges.
  const glm::vec2 c{160.0f, 120.0f};
  const glm::vec2 topRight = c + glm::vec2(30, 30), topLeft = c + glm::vec2(-30, 30);
  const glm::vec2 bottomRight = c + glm::vec2(30, -30), bottomLeft = c + glm::vec2(-30, -30);
  // Radial fills start at the top: 0.25 sweeps 90 degrees, lighting the top right quadrant
  // clockwise or the top left anticlockwise. Clockwise 0.75 sweeps 270 degrees and leaves only the
  // top left dark.
  const FillCase cases[] = {
      {"whole", FillMethod::None, 0.3f, false, true, 0.0f, {topLeft, topRight, bottomLeft, bottomRight}, {}},
      {"left half", FillMethod::Horizontal, 0.5f, false, true, 0.0f, {topLeft, bottomLeft}, {topRight, bottomRight}},
      {"right half", FillMethod::Horizontal, 0.5f, true, true, 0.0f, {topRight, bottomRight}, {topLeft, bottomLeft}},
      {"quarter clockwise",
       FillMethod::Radial360,
       0.25f,
       false,
       true,
       0.0f,
       {topRight},
       {topLeft, bottomLeft, bottomRight}},
      {"quarter anticlockwise",
       FillMethod::Radial360,
       0.25f,
       false,
       false,
       0.0f,
       {topLeft},
       {topRight, bottomLeft, bottomRight}},
      {"three quarters",
       FillMethod::Radial360,
       0.75f,
       false,
       true,
       0.0f,
       {topRight, bottomRight, bottomLeft},
       {topLeft}},
      {"left half turned upside down",
       FillMethod::Horizontal,
       0.5f,
       false,
       true,
       180.0f,
       {topRight, bottomRight},
       {topLeft, bottomLeft}},
      {"empty", FillMethod::Horizontal, 0.0f, false, true, 0.0f, {}, {topLeft, topRight, bottomLeft, bottomRight}},
  };
  for (const FillCase& fill : cases) {
    CanvasQuad quad;
    quad.centre = c;
    quad.size = {100.0f, 100.0f};
    quad.colour = kWhite;
    quad.fillMethod = fill.method;
    quad.fillAmount = fill.amount;
    quad.fillFromRight = fill.fromRight;
    quad.clockwise = fill.clockwise;
    quad.rotationDegrees = fill.rotation;
    renderer_->Canvas().DrawQuad(quad);
    // Each capture has to use up the queued quads. If the "whole" quad were still drawn in later
    // cases, their empty points would be lit.
    const Image image = DrawCanvasOnly();
    for (const glm::vec2& point : fill.filled)
      EXPECT_TRUE(IsLit(image, point)) << fill.name << " at " << point.x << "," << point.y;
    for (const glm::vec2& point : fill.empty)
      EXPECT_FALSE(IsLit(image, point)) << fill.name << " at " << point.x << "," << point.y;
  }
}

TEST_F(CanvasRenderTest, QuadsRotateCounterClockwise) {
  CanvasQuad bar;
  bar.centre = {160.0f, 120.0f};
  bar.size = {160.0f, 10.0f};
  bar.colour = kWhite;
  bar.rotationDegrees = 45.0f;
  renderer_->Canvas().DrawQuad(bar);
  const Image image = DrawCanvasOnly();
  // This point is about 57 pixels along the bar, whose half length is 80. The next one would be
  // lit by a clockwise turn, and the last by no turn at all.
  EXPECT_TRUE(IsLit(image, {160.0f + 40.0f, 120.0f + 40.0f}));
  EXPECT_FALSE(IsLit(image, {160.0f + 40.0f, 120.0f - 40.0f}));
  EXPECT_FALSE(IsLit(image, {160.0f + 70.0f, 120.0f}));
}

// An arrow points up its box, turned counter-clockwise: its head is wide near the tip
// side, its shaft narrow at the tail.
TEST_F(CanvasRenderTest, ArrowsPointUpTheirBoxTurnedCounterClockwise) {
  // The box is given by its centre and size, so this one spans x 50 to 110 and y 80 to 160, with
  // the tip at the top.
  renderer_->Canvas().DrawArrow({80.0f, 120.0f}, {60.0f, 80.0f}, 0.0f, kWhite);
  renderer_->Canvas().DrawArrow({240.0f, 120.0f}, {60.0f, 80.0f}, 90.0f, kWhite);
  const Image image = DrawCanvasOnly();
  // Up: the tip near the top, the head's wings beside the middle, a narrow tail.
  EXPECT_TRUE(IsLit(image, {80.0f, 120.0f + 34.0f}));
  EXPECT_TRUE(IsLit(image, {80.0f - 24.0f, 120.0f + 2.0f}));
  EXPECT_TRUE(IsLit(image, {80.0f, 120.0f - 34.0f}));
  EXPECT_FALSE(IsLit(image, {80.0f - 24.0f, 120.0f - 30.0f}));
  EXPECT_FALSE(IsLit(image, {80.0f - 24.0f, 120.0f + 34.0f}));
  // A quarter turn counter-clockwise points it left.
  EXPECT_TRUE(IsLit(image, {240.0f - 34.0f, 120.0f}));
  EXPECT_TRUE(IsLit(image, {240.0f + 34.0f, 120.0f}));
  // A quarter turn takes an offset (x, y) to (-y, x). The dark spot beside the tail at (-24, -30)
  // moves to (30, -24), and the wing at (-24, 2) to (-2, -24).
  EXPECT_FALSE(IsLit(image, {240.0f + 30.0f, 120.0f - 24.0f}));
  EXPECT_TRUE(IsLit(image, {240.0f - 2.0f, 120.0f - 24.0f}));
}

TEST_F(CanvasRenderTest, CirclesAndRingsAreRound) {
  renderer_->Canvas().DrawCircle({80.0f, 120.0f}, 40.0f, kWhite);
  // The outer radius comes first, then the inner one; the lit sample at 35 lies midway between
  // them.
  renderer_->Canvas().DrawRing({240.0f, 120.0f}, 40.0f, 30.0f, kWhite);
  const Image image = DrawCanvasOnly();
  EXPECT_TRUE(IsLit(image, {80.0f, 120.0f}));
  // 27 on both axes is about 38 from the centre, within the radius of 40; 33 on both is about 47,
  // beyond it.
  EXPECT_TRUE(IsLit(image, {80.0f + 27.0f, 120.0f + 27.0f}));   // inside, on the diagonal
  EXPECT_FALSE(IsLit(image, {80.0f + 33.0f, 120.0f + 33.0f}));  // inside the square, outside the circle
  EXPECT_FALSE(IsLit(image, {240.0f, 120.0f}));                 // the ring's hole
  EXPECT_TRUE(IsLit(image, {240.0f + 35.0f, 120.0f}));
}

// Bounding box of the pixels that are not black.
struct Bounds {
  // The box starts inside out, so the first lit pixel sets all four sides. Pixel coordinates start
  // at 0, so maxX stays negative only if none was found.
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  bool Empty() const { return maxX < 0; }
};

// The threshold is far lower than in IsLit so that soft glyph edges count too. Both ends of the
// bounds are inclusive.
Bounds LitBounds(const Image& image) {
  Bounds bounds;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (ColourDistance(image.PixelFromBottom(x, y), kBlack) > 60) {
        bounds.minX = std::min(bounds.minX, x);
        bounds.maxX = std::max(bounds.maxX, x);
        bounds.minY = std::min(bounds.minY, y);
        bounds.maxY = std::max(bounds.maxY, y);
      }
    }
  }
  return bounds;
}

TEST_F(CanvasRenderTest, TextIsAlignedInItsRectangle) {
  const std::vector<TextRun> runs = {{"Wave ", kWhite}, {"3", {1.0f, 0.0f, 0.0f, 1.0f}}};
  const glm::vec2 size = renderer_->MeasureText(runs, 24);
  ASSERT_GT(size.x, 0.0f);
  const glm::vec2 rectMin{20.0f, 40.0f};
  const glm::vec2 rectSize{280.0f, 160.0f};
  // Expected centres lie half the measured text in from the edge aligned to. As y grows upwards,
  // Top means the larger y: the rectangle's top is at 40 + 160 = 200.
  const struct {
    const char* name;
    TextAlign align;
    TextVerticalAlign vertical;
    float expectedCentreX;
    float expectedCentreY;
  } cases[] = {
      {"left top", TextAlign::Left, TextVerticalAlign::Top, rectMin.x + size.x / 2,
       rectMin.y + rectSize.y - size.y / 2},
      {"centre middle", TextAlign::Centre, TextVerticalAlign::Middle, rectMin.x + rectSize.x / 2,
       rectMin.y + rectSize.y / 2},
      {"right bottom", TextAlign::Right, TextVerticalAlign::Bottom, rectMin.x + rectSize.x - size.x / 2,
       rectMin.y + size.y / 2},
  };
  for (const auto& c : cases) {
    renderer_->Canvas().DrawText(runs, rectMin, rectSize, 24, c.align, c.vertical);
    const Image image = DrawCanvasOnly();
    const Bounds bounds = LitBounds(image);
    ASSERT_FALSE(bounds.Empty()) << c.name;
    // Ink sits inside the measured box (line gaps and side bearings make it a bit smaller).
    EXPECT_NEAR((bounds.minX + bounds.maxX) / 2.0f, c.expectedCentreX, 4.0f) << c.name;
    // The vertical tolerance grows with the line height, as these letters have no descenders and
    // their ink need not be centred in the line.
    EXPECT_NEAR((bounds.minY + bounds.maxY) / 2.0f, c.expectedCentreY, size.y * 0.3f) << c.name;
    EXPECT_LE(bounds.maxX - bounds.minX, size.x + 1.0f) << c.name;
  }
}

TEST_F(CanvasRenderTest, TextRunsKeepTheirColours) {
  const std::vector<TextRun> runs = {{"IIII", {1.0f, 0.0f, 0.0f, 1.0f}}, {"IIII", {0.0f, 0.0f, 1.0f, 1.0f}}};
  // With a rectangle of zero size the position acts as an anchor: the text starts at x = 20, is
  // centred on y = 100, and is still drawn in full.
  renderer_->Canvas().DrawText(runs, {20.0f, 100.0f}, {0.0f, 0.0f}, 48, TextAlign::Left, TextVerticalAlign::Middle);
  const Image image = DrawCanvasOnly();
  int red = 0, blue = 0, redOnRight = 0;
  // The x where the first run should end and the second begin, found by measuring the first run
  // alone.
  const int middle = 20 + static_cast<int>(renderer_->MeasureText(std::span(runs).first(1), 48).x);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const glm::u8vec4 p = image.PixelFromBottom(x, y);
      if (p.r > 150 && p.b < 50) {
        ++red;
        // Two pixels of slack let the last red glyph's edge spill slightly over the boundary.
        if (x > middle + 2) ++redOnRight;
      }
      if (p.b > 150 && p.r < 50) ++blue;
    }
  }
  // Without these minimum counts the last check would also pass on a blank image.
  EXPECT_GT(red, 50);
  EXPECT_GT(blue, 50);
  EXPECT_EQ(redOnRight, 0);
}

}  // namespace
}  // namespace vq
