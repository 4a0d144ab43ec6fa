/*
 * Works out where a node lies by resolving its parents first, up to the nearest canvas or the
 * screen. ResolveFrame turns anchors, size and pivot into a rectangle around the node's own pivot,
 * plus a matrix to canvas units; the screen and world queries build on that frame. Nothing is
 * cached, so a changed field shows in the next query, at the cost of a walk up the parents.
 */
#include "platform/ui/RectNode.hpp"

#include <cmath>

#include "platform/runtime/GameObject.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Screen.hpp"

namespace vq {

namespace {

// Scales, then rotates, then moves: translation (10, 0), 90 degrees and scale (2, 1) send (1, 0)
// to (10, 2).
glm::mat3 Affine(glm::vec2 translation, float degrees, glm::vec2 scale) {
  const float radians = glm::radians(degrees);
  const float c = std::cos(radians), s = std::sin(radians);
  // Column-major: columns are the images of the x axis, the y axis and the origin.
  return glm::mat3(glm::vec3(c * scale.x, s * scale.x, 0.0f), glm::vec3(-s * scale.y, c * scale.y, 0.0f),
                   glm::vec3(translation, 1.0f));
}

glm::vec2 Apply(const glm::mat3& m, glm::vec2 p) { return glm::vec2(m * glm::vec3(p, 1.0f)); }

RectNode::Frame CanvasFrame(Canvas& canvas) {
  RectNode::Frame frame;
  frame.max = canvas.Size();
  frame.canvas = &canvas;
  return frame;
}

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

// Moves the low edges and leaves the high ones in place. With pivot 0.5 and a change of 10, the
// size drops by 10 and the position rises by 5, so the low edge moves 10 and the high edge 0.
void RectNode::SetOffsetMin(glm::vec2 offset) {
  const glm::vec2 change = offset - offsetMin();
  sizeDelta -= change;
  anchoredPosition += change * (glm::vec2(1.0f) - pivot);
}

void RectNode::SetOffsetMax(glm::vec2 offset) {
  const glm::vec2 change = offset - offsetMax();
  sizeDelta += change;
  // The pivot's share of the growth, which keeps the low edges where they were.
  anchoredPosition += change * pivot;
}

void RectNode::SetInsets(float left, float bottom, float right, float top) {
  SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  SetOffsetMin({left, bottom});
  // Insets count inwards, while offsets count right and up, hence the signs.
  SetOffsetMax({-right, -top});
}

RectNode::Frame RectNode::ParentFrame() const {
  for (Transform* t = transform().parent(); t; t = t->parent()) {
    GameObject& object = t->gameObject();
    // A canvas is checked before a RectNode on the same object, as its size overrides the node's
    // anchors.
    if (Canvas* c = object.GetComponent<Canvas>()) return CanvasFrame(*c);
    if (RectNode* node = object.GetComponent<RectNode>()) return node->ResolveFrame();
  }
  // With no canvas above, the frame's units are screen pixels and its canvas stays null.
  Frame screen;
  screen.max = Screen::Of(device()).size();
  return screen;
}

RectNode::Frame RectNode::ResolveFrame() const {
  if (Canvas* own = gameObject().GetComponent<Canvas>()) return CanvasFrame(*own);
  const Frame parent = ParentFrame();
  const glm::vec2 parentSize = parent.max - parent.min;
  // Across a parent from 0 to 200, with both anchors and the pivot at 0.5, sizeDelta 40 and
  // anchoredPosition 10, the size is 40, the pivot lands at 110 and the frame runs from -20 to 20.
  const glm::vec2 lowAnchor = parent.min + parentSize * anchorMin;
  const glm::vec2 highAnchor = parent.min + parentSize * anchorMax;
  const glm::vec2 size = (highAnchor - lowAnchor) + sizeDelta;
  const glm::vec2 pivotInParent = lowAnchor + (highAnchor - lowAnchor) * pivot + anchoredPosition;
  Frame frame;
  frame.min = -size * pivot;
  frame.max = size * (glm::vec2(1.0f) - pivot);
  // The local origin is the pivot, so rotation and scale turn around it; the parent's matrix
  // applies afterwards.
  frame.toCanvas = parent.toCanvas * Affine(pivotInParent, rotation, scale);
  frame.canvas = parent.canvas;
  return frame;
}

glm::vec2 RectNode::RectSize() const {
  const Frame frame = ResolveFrame();
  return frame.max - frame.min;
}

Canvas* RectNode::canvas() const { return ResolveFrame().canvas; }

std::optional<std::array<glm::vec2, 4>> RectNode::ScreenCorners() const {
  const Frame frame = ResolveFrame();
  // The order goes round the rectangle from the low corner. ScreenSize and ContainsScreenPoint
  // depend on it.
  const std::array<glm::vec2, 4> local = {frame.min, glm::vec2(frame.max.x, frame.min.y), frame.max,
                                          glm::vec2(frame.min.x, frame.max.y)};
  std::array<glm::vec2, 4> screen{};
  for (std::size_t i = 0; i < local.size(); ++i) {
    const glm::vec2 canvasPoint = Apply(frame.toCanvas, local[i]);
    if (!frame.canvas) {
      screen[i] = canvasPoint;
      continue;
    }
    const auto onScreen = frame.canvas->CanvasToScreen(canvasPoint);
    // One corner that cannot be shown leaves the whole node without corners.
    if (!onScreen) return std::nullopt;
    screen[i] = *onScreen;
  }
  return screen;
}

std::optional<glm::vec2> RectNode::ScreenPivot() const {
  const Frame frame = ResolveFrame();
  const glm::vec2 canvasPoint = Apply(frame.toCanvas, glm::vec2(0.0f));
  if (!frame.canvas) return canvasPoint;
  return frame.canvas->CanvasToScreen(canvasPoint);
}

glm::vec2 RectNode::ScreenSize() const {
  const auto corners = ScreenCorners();
  if (!corners) return glm::vec2(0.0f);
  const auto& c = *corners;
  // Edge lengths, so a rotated node keeps its own width and height.
  return {glm::length(c[1] - c[0]), glm::length(c[3] - c[0])};
}

glm::vec3 RectNode::WorldPivot() const {
  const Frame frame = ResolveFrame();
  const glm::vec2 canvasPoint = Apply(frame.toCanvas, glm::vec2(0.0f));
  if (!frame.canvas) return glm::vec3(canvasPoint, 0.0f);
  return frame.canvas->CanvasToWorld(canvasPoint);
}

bool RectNode::ContainsScreenPoint(glm::vec2 p) const {
  const auto corners = ScreenCorners();
  if (!corners) return false;
  const auto& c = *corners;
  // Inside a convex quad: on the same side of all four edges (edges count as inside).
  // A quad with no area (zero width or height) contains nothing.
  const float area = Cross(c[1] - c[0], c[3] - c[0]);
  if (std::abs(area) < 1e-6f) return false;
  bool anyPositive = false, anyNegative = false;
  for (std::size_t i = 0; i < 4; ++i) {
    // Either sign may be the inside, since a mirrored node reverses the corner order.
    const float side = Cross(c[(i + 1) % 4] - c[i], p - c[i]);
    anyPositive = anyPositive || side > 0.0f;
    anyNegative = anyNegative || side < 0.0f;
  }
  return !(anyPositive && anyNegative);
}

// Solves ResolveFrame's pivot equation for anchoredPosition, keeping anchors and size.
bool RectNode::SetScreenPosition(glm::vec2 screenPoint) {
  if (gameObject().GetComponent<Canvas>()) return false;  // the canvas places itself
  const Frame parent = ParentFrame();
  glm::vec2 canvasPoint = screenPoint;
  if (parent.canvas) {
    const auto mapped = parent.canvas->ScreenToCanvas(screenPoint);
    // A world canvas has no mapping back from the screen.
    if (!mapped) return false;
    canvasPoint = *mapped;
  }
  if (std::abs(glm::determinant(parent.toCanvas)) < 1e-12f) return false;  // a parent scaled to nothing
  const glm::vec2 inParent = Apply(glm::inverse(parent.toCanvas), canvasPoint);
  const glm::vec2 parentSize = parent.max - parent.min;
  const glm::vec2 lowAnchor = parent.min + parentSize * anchorMin;
  const glm::vec2 highAnchor = parent.min + parentSize * anchorMax;
  anchoredPosition = inParent - (lowAnchor + (highAnchor - lowAnchor) * pivot);
  return true;
}

}  // namespace vq
