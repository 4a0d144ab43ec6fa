/*
 * Looks up the RectNode beside the graphic on each call, without caching.
 */
#include "platform/ui/Graphic.hpp"

#include "platform/runtime/GameObject.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/RectNode.hpp"

namespace vq {

RectNode* Graphic::rect() const { return gameObject().GetComponent<RectNode>(); }

}  // namespace vq
