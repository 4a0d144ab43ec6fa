#include "platform/ui/ScrollRect.hpp"

#include <algorithm>

#include "platform/runtime/GameObject.hpp"
#include "platform/ui/RectNode.hpp"

namespace vq {

namespace {

// The vertical span of a node on screen, in pixels.
std::optional<glm::vec2> VerticalSpan(const RectNode& node) {
  const auto corners = node.ScreenCorners();
  if (!corners) return std::nullopt;
  float low = (*corners)[0].y;
  float high = low;
  for (const glm::vec2& c : *corners) {
    low = std::min(low, c.y);
    high = std::max(high, c.y);
  }
  return glm::vec2(low, high);
}

// The scrolling list whose content holds `object`, starting the search at `from`.
ScrollRect* ListAbove(const Transform* from, const GameObject& object) {
  for (const Transform* t = from; t; t = t->parent()) {
    ScrollRect* list = t->gameObject().GetComponent<ScrollRect>();
    if (!list || !list->isActiveAndEnabled()) continue;
    const RectNode* content = list->content.get();
    if (!content) continue;
    for (const Transform* c = &object.transform(); c; c = c->parent())
      if (c == &content->transform()) return list;
  }
  return nullptr;
}

}  // namespace

float ScrollRect::PixelsPerUnit() const {
  const RectNode* viewport = gameObject().GetComponent<RectNode>();
  const auto span = viewport ? VerticalSpan(*viewport) : std::nullopt;
  const float units = viewport ? viewport->RectSize().y : 0.0f;
  if (!span || units <= 0.0f) return 1.0f;
  return std::max((*span)[1] - (*span)[0], 1e-3f) / units;
}

float ScrollRect::ContentHeight() const {
  const RectNode* node = content.get();
  const auto top = node ? VerticalSpan(*node) : std::nullopt;
  if (!top) return 0.0f;
  float lowest = (*top)[1];
  for (const Transform* child : node->transform().children()) {
    if (!child->gameObject().activeSelf()) continue;
    if (const RectNode* row = child->gameObject().GetComponent<RectNode>())
      if (const auto span = VerticalSpan(*row)) lowest = std::min(lowest, (*span)[0]);
  }
  return ((*top)[1] - lowest) / PixelsPerUnit();
}

float ScrollRect::MaxOffset() const {
  const RectNode* viewport = gameObject().GetComponent<RectNode>();
  const float visible = viewport ? viewport->RectSize().y : 0.0f;
  return std::max(0.0f, ContentHeight() - visible);
}

void ScrollRect::ScrollTo(float units) {
  offset_ = std::clamp(units, 0.0f, MaxOffset());
  Apply();
}

void ScrollRect::Apply() {
  if (RectNode* node = content.get()) node->anchoredPosition.y = offset_;
}

void ScrollRect::Reveal(const GameObject& object) {
  const RectNode* viewport = gameObject().GetComponent<RectNode>();
  const RectNode* target = object.GetComponent<RectNode>();
  const auto view = viewport ? VerticalSpan(*viewport) : std::nullopt;
  const auto span = target ? VerticalSpan(*target) : std::nullopt;
  if (!view || !span) return;
  const float perUnit = PixelsPerUnit();
  // Below the viewport: scroll down until its bottom shows; above it: until its top does.
  if ((*span)[0] < (*view)[0]) {
    ScrollTo(offset_ + ((*view)[0] - (*span)[0]) / perUnit);
  } else if ((*span)[1] > (*view)[1]) {
    ScrollTo(offset_ - ((*span)[1] - (*view)[1]) / perUnit);
  }
}

void ScrollRect::RevealInLists(const GameObject& object) {
  // Inner lists first, so an outer one then scrolls to where the inner one left it.
  for (ScrollRect* list = ListAbove(&object.transform(), object); list;
       list = ListAbove(list->transform().parent(), object))
    list->Reveal(object);
}

bool ScrollRect::ScrolledOutOfView(const GameObject& object) {
  for (ScrollRect* list = ListAbove(&object.transform(), object); list;
       list = ListAbove(list->transform().parent(), object)) {
    const RectNode* viewport = list->gameObject().GetComponent<RectNode>();
    const auto view = viewport ? VerticalSpan(*viewport) : std::nullopt;
    const RectNode* node = object.GetComponent<RectNode>();
    const auto span = node ? VerticalSpan(*node) : std::nullopt;
    if (!view || !span) continue;
    const float middle = ((*span)[0] + (*span)[1]) * 0.5f;
    if (middle < (*view)[0] || middle > (*view)[1]) return true;
  }
  return false;
}

void ScrollRect::OnDrag(const PointerEventData& event) {
  // Dragging up pulls the rows up, which shows those further down the list.
  ScrollTo(offset_ + event.delta.y / PixelsPerUnit());
}

void ScrollRect::OnScroll(const PointerEventData&, float notches) { ScrollTo(offset_ - notches * wheelStep); }

// Rows may have been added or removed: keep the offset inside the list.
void ScrollRect::LateUpdate() { ScrollTo(offset_); }

}  // namespace vq
