/*
 * Forwards a press to the onClick listeners while the button is interactable.
 */
#include "platform/ui/Button.hpp"

namespace vq {

void Button::Press() {
  if (IsInteractable()) onClick.Invoke();
}

}  // namespace vq
