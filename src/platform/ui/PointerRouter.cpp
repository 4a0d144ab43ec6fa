/*
 * Turns pointer positions into calls on the components under them. Raycast finds the topmost
 * object, HandlerFor climbs from it to the nearest handler, and PointerDown stores that handler in
 * presses_ under the pointer's id. Later moves and the release go to the stored handler, even
 * outside its rectangle, unless PointerMove hands the press to a scroller. Handlers may run code
 * that changes the scene or the presses, so state is stored or erased before they are called and
 * checked again afterwards.
 */
#include "platform/ui/PointerRouter.hpp"

#include <algorithm>
#include <vector>

#include "platform/runtime/Device.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/RectMask.hpp"
#include "platform/ui/RectNode.hpp"

namespace vq {

namespace {

PointerHandler* AsHandler(Component* c) { return c ? dynamic_cast<PointerHandler*>(c) : nullptr; }

// Whether a group on `object` changes the blocking of its subtree.
bool SubtreeBlocks(GameObject& object, bool parentBlocks) {
  bool blocks = parentBlocks;
  std::vector<CanvasGroup*> groups;
  object.GetComponents(groups);
  for (CanvasGroup* g : groups) {
    if (!g->enabled()) continue;
    // A non-blocking group switches blocking off for the subtree, and a group that ignores its
    // parents starts again from its own value: false from above and true here gives true.
    blocks = g->ignoreParentGroups ? g->blocksRaycasts : (blocks && g->blocksRaycasts);
  }
  return blocks;
}

// Walks depth first and overwrites `topmost` at each hit, so children win over their parent and
// later siblings over earlier ones. The caller passes it in as null.
void CollectHits(GameObject& object, bool parentBlocks, glm::vec2 point, GameObject*& topmost) {
  if (!object.activeSelf()) return;
  // A mask that leaves the point outside hides its whole subtree from it.
  if (const RectMask* mask = object.GetComponent<RectMask>(); mask && mask->enabled()) {
    const auto rect = mask->Rect();
    // A mask whose rectangle cannot be worked out hides nothing.
    if (rect && !rect->Contains(point)) return;
  }
  const bool blocks = SubtreeBlocks(object, parentBlocks);
  if (blocks) {
    std::vector<Graphic*> graphics;
    object.GetComponents(graphics);
    for (Graphic* g : graphics) {
      if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
      if (RectNode* rect = g->rect(); rect && rect->ContainsScreenPoint(point)) {
        topmost = &object;
        break;
      }
    }
  }
  // Children are visited even when this object does not block, because a group below may ignore
  // its parents. They are also tested when the point lies outside this object's own rectangle.
  for (Transform* child : object.transform().children()) CollectHits(child->gameObject(), blocks, point, topmost);
}

}  // namespace

PointerRouter& PointerRouter::Current() { return Device::Current().Get<PointerRouter>(); }
PointerRouter& PointerRouter::Of(Device& device) { return device.Get<PointerRouter>(); }

GameObject* PointerRouter::Raycast(glm::vec2 position) const {
  Device::Scope scope(*device_);
  std::vector<Canvas*> roots;
  // Nested canvases are left out: the walk from their root reaches them as children, so their own
  // sorting order plays no part here.
  for (Canvas* c : device_->FindComponents<Canvas>())
    if (c->isActiveAndEnabled() && Canvas::RootCanvasOf(c->gameObject()) == c) roots.push_back(c);
  // Topmost first: higher sorting order, then the later-created canvas.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder > b->sortingOrder; });
  // Canvases of equal order are tried from last to first: orders 5, 2, 2, 1 are visited at indices
  // 0, 2, 1, 3.
  for (std::size_t first = 0; first < roots.size();) {
    std::size_t last = first;
    while (last < roots.size() && roots[last]->sortingOrder == roots[first]->sortingOrder) ++last;
    for (std::size_t i = last; i-- > first;) {
      GameObject& root = roots[i]->gameObject();
      Transform* above = root.transform().parent();
      // A root canvas can sit below plain objects that carry groups, so their blocking has to seed
      // the walk.
      const bool parentBlocks = !above || CanvasGroup::BlocksRaycasts(above->gameObject());
      GameObject* topmost = nullptr;
      CollectHits(root, parentBlocks, position, topmost);
      if (topmost) return topmost;
    }
    first = last;
  }
  return nullptr;
}

// Climbing lets a press on a label reach the button that holds it. Within one object the first
// active handler in component order wins.
Component* PointerRouter::HandlerFor(GameObject* hit) {
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (!c->destroyed() && c->isActiveAndEnabled() && AsHandler(c.get())) return c.get();
  return nullptr;
}

// `skip` keeps a handler that is giving up its press from being found again as the scroller.
Component* PointerRouter::ScrollerAbove(Transform* start, const Component* skip) {
  for (Transform* t = start; t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (c.get() != skip && !c->destroyed() && c->isActiveAndEnabled() && dynamic_cast<ScrollHandler*>(c.get()))
        return c.get();
  return nullptr;
}

void PointerRouter::Scroll(glm::vec2 position, float notches) {
  Device::Scope scope(*device_);
  GameObject* hit = Raycast(position);
  Component* scroller = ScrollerAbove(hit ? &hit->transform() : nullptr, nullptr);
  if (!scroller) return;
  PointerEventData e;
  e.position = position;
  e.pressPosition = position;
  dynamic_cast<ScrollHandler*>(scroller)->OnScroll(e, notches);
}

PointerEventData PointerRouter::MakeEvent(PointerId id, const Press& press, glm::vec2 position) const {
  PointerEventData e;
  e.pointerId = id;
  e.position = position;
  // Measured from the press's last position, so callers build the event before they update that
  // position.
  e.delta = position - press.lastPosition;
  e.pressPosition = press.pressPosition;
  return e;
}

void PointerRouter::PointerDown(PointerId id, glm::vec2 position) {
  Device::Scope scope(*device_);
  // The old handler gets its release before the new press overwrites the entry.
  if (auto it = presses_.find(id); it != presses_.end()) PointerUp(id, it->second.lastPosition);  // missed up

  Component* handler = HandlerFor(Raycast(position));
  // A press elsewhere, or on nothing, ends the editing; a press on the focused field itself keeps
  // it.
  if (InputField* focused = InputField::Focused(); focused && focused != handler) focused->DeactivateInputField();

  Press press;
  press.handler = Ref<Component>(handler);
  press.pressPosition = position;
  press.lastPosition = position;
  // Stored before OnPointerDown, so a release or CancelAll made inside that call finds the press.
  presses_[id] = press;
  if (PointerHandler* h = AsHandler(handler)) h->OnPointerDown(MakeEvent(id, press, position));
}

void PointerRouter::PointerMove(PointerId id, glm::vec2 position) {
  Device::Scope scope(*device_);
  auto it = presses_.find(id);
  if (it == presses_.end()) return;  // a hovering mouse: nothing to route
  Press& press = it->second;
  Component* handler = press.handler.get();
  // A button in a list that starts to be dragged lets go (no click) and the list takes
  // the drag from where it began.
  if (handler && handler->isActiveAndEnabled() && AsHandler(handler)->PassesDragsOn() &&
      glm::length(position - press.pressPosition) > kDragThreshold) {
    // The scroller must also be a PointerHandler to receive the drag; otherwise the first handler
    // keeps the press.
    if (Component* scroller = ScrollerAbove(&handler->transform(), handler); scroller && AsHandler(scroller)) {
      AsHandler(handler)->OnPointerUp(MakeEvent(id, press, press.lastPosition));
      // `press` refers to the stored entry, so the release will go to the scroller too, and the
      // button gets no click.
      press.handler = Ref<Component>(scroller);
      handler = scroller;
      PointerEventData down = MakeEvent(id, press, press.pressPosition);
      down.position = press.pressPosition;
      down.delta = glm::vec2(0.0f);
      AsHandler(handler)->OnPointerDown(down);
      // Rewound so that the drag below covers the whole way: pressed at y 100 and now at y 130,
      // the scroller gets a delta of 30, not just the last step.
      press.lastPosition = press.pressPosition;
    }
  }
  const PointerEventData e = MakeEvent(id, press, position);
  press.lastPosition = position;
  if (handler && handler->isActiveAndEnabled()) AsHandler(handler)->OnDrag(e);
}

void PointerRouter::PointerUp(PointerId id, glm::vec2 position) {
  Device::Scope scope(*device_);
  auto it = presses_.find(id);
  if (it == presses_.end()) return;
  // Copied and erased first, because the handler may start or end presses and so invalidate the
  // iterator.
  const Press press = it->second;
  presses_.erase(it);
  const PointerEventData e = MakeEvent(id, press, position);
  Component* handler = press.handler.get();
  if (!handler || !handler->isActiveAndEnabled()) return;
  AsHandler(handler)->OnPointerUp(e);
  // The handler is looked up again, since OnPointerUp may have removed, disabled or covered it.
  if (press.handler.get() && handler->isActiveAndEnabled() && HandlerFor(Raycast(position)) == handler)
    AsHandler(handler)->OnPointerClick(e);
}

void PointerRouter::CancelAll() {
  // PointerUp erases from presses_, so the loop runs over a copy.
  std::vector<std::pair<PointerId, glm::vec2>> held;
  for (const auto& [id, press] : presses_) held.emplace_back(id, press.lastPosition);
  for (const auto& [id, position] : held) PointerUp(id, position);
}

}  // namespace vq
