/*
 * The canvas group lookup runs only once the widget's own flag and active state pass.
 */
#include "platform/ui/Selectable.hpp"

#include "platform/runtime/GameObject.hpp"
#include "platform/ui/CanvasGroup.hpp"

namespace vq {

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::IsInteractable(gameObject());
}

}  // namespace vq
