#pragma once
// Clips a subtree of widgets to a rectangle: whatever lies below an object with an
// enabled RectMask (the object itself included) is drawn only inside that object's
// screen rectangle and catches pointers only there. Masks nest: the clip of a widget is
// the overlap of every mask above it. A scrolling list puts one on its viewport so rows
// scrolled out of it neither show nor take presses.
#include <optional>

#include <glm/glm.hpp>

#include "platform/runtime/Component.hpp"

namespace vq {

// An axis-aligned rectangle in screen pixels (origin bottom-left).
struct ScreenRect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};

  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool Empty() const { return max.x <= min.x || max.y <= min.y; }
  ScreenRect Overlap(const ScreenRect& other) const {
    return {glm::max(min, other.min), glm::max(glm::max(min, other.min), glm::min(max, other.max))};
  }
};

class RectMask : public Component {
 public:
  // This mask's own rectangle (the bounds of its RectNode's corners), or none when the
  // object has no placed RectNode.
  std::optional<ScreenRect> Rect() const;
  // The clip of `object`: the overlap of every enabled mask on it and above it, or none
  // when nothing above clips it.
  static std::optional<ScreenRect> ClipOf(const GameObject& object);
};

}  // namespace vq
