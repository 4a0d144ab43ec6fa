/*
 * Turns masks into upright screen rectangles for clipping. A rotated mask clips to the box around
 * its corners, not to its slanted edges.
 */
#include "platform/ui/RectMask.hpp"

#include "platform/runtime/GameObject.hpp"
#include "platform/ui/RectNode.hpp"

namespace vq {

std::optional<ScreenRect> RectMask::Rect() const {
  const RectNode* node = gameObject().GetComponent<RectNode>();
  const auto corners = node ? node->ScreenCorners() : std::nullopt;
  if (!corners) return std::nullopt;
  ScreenRect rect{(*corners)[0], (*corners)[0]};
  for (const glm::vec2& c : *corners) {
    rect.min = glm::min(rect.min, c);
    rect.max = glm::max(rect.max, c);
  }
  return rect;
}

std::optional<ScreenRect> RectMask::ClipOf(const GameObject& object) {
  std::optional<ScreenRect> clip;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const RectMask* mask = t->gameObject().GetComponent<RectMask>();
    if (!mask || !mask->enabled()) continue;
    // Nested masks narrow the clip to their overlap. An empty result means no mask applies, which
    // differs from an empty rectangle.
    if (const auto rect = mask->Rect()) clip = clip ? clip->Overlap(*rect) : *rect;
  }
  return clip;
}

}  // namespace vq
