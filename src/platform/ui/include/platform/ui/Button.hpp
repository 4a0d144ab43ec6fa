#pragma once
// A push button: a pointer that goes down and comes up on it calls `onClick`.
#include "platform/ui/Selectable.hpp"
#include "platform/ui/UiEvent.hpp"

namespace vq {

class Button : public Selectable {
 public:
  UiEvent<> onClick;

  // Clicks from code (bots, tests, keyboard); does nothing while not interactable.
  void Press();

  void OnPointerClick(const PointerEventData&) override { Press(); }
};

}  // namespace vq
