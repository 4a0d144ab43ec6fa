#include "platform/ui/Graphic.hpp"

#include "platform/runtime/GameObject.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/RectNode.hpp"

namespace vq {

RectNode* Graphic::rect() const { return gameObject().GetComponent<RectNode>(); }

glm::vec4 Graphic::EffectiveColour() const {
  glm::vec4 c = colour;
  c.a *= CanvasGroup::EffectiveAlpha(gameObject());
  return c;
}

}  // namespace vq
