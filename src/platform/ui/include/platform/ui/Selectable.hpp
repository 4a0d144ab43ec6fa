#pragma once
// Base of the widgets a player operates (buttons, toggles, input fields): they respond
// to the pointer only while interactable — their own flag, active and enabled, and no
// canvas group above saying otherwise.
#include "platform/runtime/Component.hpp"
#include "platform/ui/PointerEvent.hpp"

namespace vq {

class Selectable : public Component, public PointerHandler {
 public:
  bool interactable = true;

  bool IsInteractable() const;
  bool PassesDragsOn() const override { return true; }
};

}  // namespace vq
