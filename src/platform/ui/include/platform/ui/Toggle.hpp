#pragma once
// An on/off switch: a click flips it. `onValueChanged` runs with the new state
// whenever the state changes through SetIsOn or a click (not SetIsOnWithoutNotify).
// `graphic` (the check mark) is enabled while on.
#include "platform/runtime/Ref.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/UiEvent.hpp"

namespace vq {

class Toggle : public Selectable {
 public:
  UiEvent<bool> onValueChanged;
  Ref<Graphic> graphic;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void Start() override { ShowState(); }
  void OnPointerClick(const PointerEventData&) override;

 private:
  void ShowState();
  bool isOn_ = false;
};

}  // namespace vq
