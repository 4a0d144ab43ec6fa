#pragma once
// Moving through a menu without a pointer: Tab, the arrows (or a gamepad's D-pad and
// stick, which the window layer turns into arrow keys) go to the next or previous
// control in reading order, Enter (a gamepad's A) presses it, Escape (B) goes back.
// Only controls a pointer could press right now take part: active, interactable and
// on top where they are drawn, so a panel or the loading cover over them shuts them
// out. The selected control is outlined by `highlight`, a frame on the same canvas.
//
// A selection that is covered or gone (a dialog opened over it, its screen closed)
// passes to the first control that can be pressed as soon as there is one, and so does
// none after Enter or Escape: a dialog opened from the keys has its first button ready.
#include <vector>

#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/UiEvent.hpp"

namespace velquor {

class MenuNavigation : public vq::Component {
 public:
  vq::Ref<vq::GameObject> root;     // only controls under it take part (all when unset)
  vq::Ref<vq::RectNode> highlight;  // shown around the selected control
  float highlightMargin = 6.0f;     // canvas units around the control
  vq::UiEvent<> onBack;
  // How long after a lost selection, Enter or Escape a first control is waited for
  // (a screen may fade or wipe in first).
  static constexpr int kLookFrames = 60;

  vq::Selectable* selected() const { return selected_.get(); }
  // Selects `control` and scrolls any list it is in to show it.
  void Select(vq::Selectable* control);
  // The controls that take part now, in reading order (top to bottom, left to right).
  std::vector<vq::Selectable*> Controls() const;
  // Moves the selection by `step` through Controls(), wrapping around.
  void Move(int step);
  // Presses the selected control as a click would.
  void Press();

  void Update() override;
  void LateUpdate() override;

 private:
  bool Reachable(vq::Selectable& control) const;
  void CollectControls(std::vector<vq::Selectable*>& out) const;
  void KeepSelection();
  void PlaceHighlight();

  vq::Ref<vq::Selectable> selected_;
  int lookFor_ = 0;                        // frames left to look for a first control
  bool wasShown_ = false;                  // the selection was outlined last frame
  std::vector<vq::Selectable*> controls_;  // kept, so looking allocates once
};

}  // namespace velquor
