#pragma once
// A device's pointer event system. The window layer (mouse and touch) and headless
// drivers (tests, bots) call PointerDown / PointerMove / PointerUp with screen pixels
// (origin bottom-left, y up); the router finds the widget under the pointer and sends
// it the events:
//  - down: the topmost raycast target under the pointer is hit — canvases by sorting
//    order (then creation, later on top), within a canvas the later object in the
//    hierarchy (drawn later) on top; inactive objects, disabled graphics and subtrees
//    whose canvas group does not block raycasts are passed over. The hit object, or the
//    nearest ancestor with an active PointerHandler component, receives OnPointerDown.
//    A hit with no handler still stops the pointer (a panel shields what is below).
//  - every move of that pointer: OnDrag to the same handler, wherever the pointer is;
//  - up: OnPointerUp to the same handler, then OnPointerClick if the pointer is still
//    over it.
//  - a press on a widget that passes drags on (buttons, toggles) that moves farther
//    than kDragThreshold is handed to the nearest ScrollHandler above it: the widget
//    gets its up without a click, the list its down and the drag from the press point;
//  - Scroll (the mouse wheel) goes to the nearest ScrollHandler above what is under
//    the pointer.
// Masks (RectMask) hide the parts of their subtree outside them from pointers.
// Each pointer id is routed on its own, so two fingers work two widgets at once.
// A handler that is destroyed or deactivated while held gets no further events.
#include <optional>
#include <unordered_map>

#include <glm/glm.hpp>

#include "platform/runtime/Ref.hpp"
#include "platform/ui/PointerEvent.hpp"

namespace vq {

class Component;
class Device;
class GameObject;
class Transform;

class PointerRouter {
 public:
  // Screen pixels a press on a button may wander before a list above it takes it over.
  static constexpr float kDragThreshold = 12.0f;

  explicit PointerRouter(Device& device) : device_(&device) {}

  static PointerRouter& Current();
  static PointerRouter& Of(Device& device);

  void PointerDown(PointerId id, glm::vec2 position);
  void PointerMove(PointerId id, glm::vec2 position);
  void PointerUp(PointerId id, glm::vec2 position);
  void Scroll(glm::vec2 position, float notches);
  // Releases every held pointer where it last was (the app lost focus).
  void CancelAll();

  // The topmost raycast target under the point, or nullptr.
  GameObject* Raycast(glm::vec2 position) const;
  // The component that takes the events of a pointer hitting `hit`, or nullptr.
  static Component* HandlerFor(GameObject* hit);

  bool IsPointerDown(PointerId id) const { return presses_.count(id) != 0; }
  std::size_t pressCount() const { return presses_.size(); }

 private:
  struct Press {
    Ref<Component> handler;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
  };
  PointerEventData MakeEvent(PointerId id, const Press& press, glm::vec2 position) const;
  // The nearest active ScrollHandler on `start`'s object or above it, `skip` left out.
  static Component* ScrollerAbove(Transform* start, const Component* skip);

  Device* device_;
  std::unordered_map<PointerId, Press> presses_;
};

}  // namespace vq
