#pragma once
// A widget's rectangle, placed relative to its parent's rectangle the usual way:
//  - `anchorMin` / `anchorMax` are points of the parent's rectangle (0..1 per axis);
//    equal anchors pin the widget to a point, different ones stretch it with the parent.
//  - `sizeDelta` is the size beyond the anchors' span (the plain size for pinned ones).
//  - `anchoredPosition` is where the `pivot` sits relative to the anchors' reference
//    point (the anchors' span at the pivot's fraction).
//  - `rotation` (degrees, counter-clockwise on screen) and `scale` turn and size the
//    widget and its children about the pivot.
// Units are the canvas's (see Canvas); the parent is the nearest ancestor with a
// RectNode or a Canvas. A node on the canvas object itself covers the whole canvas. A
// node outside any canvas lays out against the whole screen in pixels.
// Under a canvas the GameObject's Transform is not used for placement.
#include <array>
#include <optional>

#include <glm/glm.hpp>

#include "platform/runtime/Component.hpp"

namespace vq {

class Canvas;

class RectNode : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f, 0.0f};
  glm::vec2 sizeDelta{100.0f, 100.0f};
  float rotation = 0.0f;
  glm::vec2 scale{1.0f, 1.0f};

  void SetAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Offsets of the rectangle's lower-left and upper-right corners from their anchors.
  glm::vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  glm::vec2 offsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot); }
  void SetOffsetMin(glm::vec2 offset);  // keeps offsetMax
  void SetOffsetMax(glm::vec2 offset);  // keeps offsetMin
  // Stretches over the whole parent, inset by the given distances from each edge.
  void SetInsets(float left, float bottom, float right, float top);

  // The placement resolved against the parents: the rectangle in the node's own
  // units (pivot at the origin) and the map from those units to canvas units.
  struct Frame {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::mat3 toCanvas{1.0f};
    Canvas* canvas = nullptr;  // null: laid out in screen pixels
  };
  Frame ResolveFrame() const;

  // The rectangle's size in its own units (the anchors' span plus sizeDelta).
  glm::vec2 RectSize() const;
  // Corners on the screen in pixels: lower-left, lower-right, upper-right, upper-left.
  // Absent when the node's canvas has no screen position (see Canvas).
  std::optional<std::array<glm::vec2, 4>> ScreenCorners() const;
  // The pivot on the screen in pixels (the widget's "screen position").
  std::optional<glm::vec2> ScreenPivot() const;
  // Width and height on the screen in pixels (scales and canvas scale included).
  glm::vec2 ScreenSize() const;
  // The pivot in the world (world-space canvases), or the screen pixel with z = 0.
  glm::vec3 WorldPivot() const;
  bool ContainsScreenPoint(glm::vec2 screenPoint) const;
  // Moves the node so its pivot lands on the screen point (changes anchoredPosition).
  // Returns false, leaving the node as it was, on a world-space canvas or under a
  // parent scaled to nothing.
  bool SetScreenPosition(glm::vec2 screenPoint);

  // The canvas this node lays out in, or nullptr.
  Canvas* canvas() const;

 private:
  Frame ParentFrame() const;
};

}  // namespace vq
