#pragma once
// Pointer events as widgets receive them. A pointer is the mouse (negative ids, one
// per button) or one finger on a touch screen (its id, zero or above); several can be
// down at once and each is routed on its own (see PointerRouter).
#include <cstdint>

#include <glm/glm.hpp>

namespace vq {

using PointerId = std::int64_t;

// The mouse's buttons as pointers: -1 left, -2 right, -3 middle.
inline constexpr PointerId kLeftMouseButton = -1;
inline constexpr bool IsMousePointer(PointerId id) { return id < 0; }

struct PointerEventData {
  PointerId pointerId = 0;
  glm::vec2 position{0.0f};       // screen pixels, origin bottom-left, y up
  glm::vec2 delta{0.0f};          // movement since this pointer's previous event
  glm::vec2 pressPosition{0.0f};  // where this pointer went down
};

// Implemented by components that take pointer input (next to vq::Component). The
// router sends a widget pointer-down for a pointer that goes down on it, then every
// move of that pointer as a drag, then the up (wherever the pointer is then), and a
// click when the up is over the same widget.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  // A press that starts to drag on a widget that only cares about clicks (a button in
  // a scrolling list) is handed to the nearest ScrollHandler above it instead.
  virtual bool PassesDragsOn() const { return false; }
};

// Implemented by components that scroll (a list): the mouse wheel over them, and drags
// that began on a button inside them.
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  // `notches` of the wheel, positive away from the player (scrolls towards the top).
  virtual void OnScroll(const PointerEventData& event, float notches) = 0;
};

}  // namespace vq
