#pragma once
// A vertical scrolling list. The object with the ScrollRect is the viewport (give it a
// RectMask too, so rows outside it are clipped); `content` is its child that holds the
// rows, anchored at the viewport's top, and moves up as the list scrolls down. The
// content's extent is measured from its active children each frame, so rows may come
// and go freely. It scrolls by dragging (also a drag that starts on a row's button),
// by the mouse wheel, and by Reveal, which menu navigation calls for the control it
// selects so a keyboard or controller reaches every row.
#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/ui/PointerEvent.hpp"

namespace vq {

class RectNode;

class ScrollRect : public Component, public PointerHandler, public ScrollHandler {
 public:
  Ref<RectNode> content;
  float wheelStep = 40.0f;  // canvas units per wheel notch

  // Canvas units scrolled down from the top, 0..MaxOffset().
  float offset() const { return offset_; }
  float MaxOffset() const;
  void ScrollTo(float units);
  // Scrolls the least distance that shows `object` (a row or something in one) whole.
  void Reveal(const GameObject& object);

  // For any object: reveals it in every scrolling list it sits in.
  static void RevealInLists(const GameObject& object);
  // Whether `object` sits in a scrolling list's content but outside its viewport, so
  // it is out of sight only because the list is scrolled elsewhere.
  static bool ScrolledOutOfView(const GameObject& object);

  void OnDrag(const PointerEventData& event) override;
  void OnScroll(const PointerEventData& event, float notches) override;
  void LateUpdate() override;

 private:
  // Screen pixels per canvas unit along the list, from the viewport's own rectangle.
  float PixelsPerUnit() const;
  // The rows' height below the content's top, in canvas units.
  float ContentHeight() const;
  void Apply();

  float offset_ = 0.0f;
};

}  // namespace vq
