/*
 * Flattens a device's UI into a back-to-front list of draw items with screen corners, faded
 * colours and clip already resolved. Collect orders the root canvases and walks each hierarchy,
 * and AddItem appends or rejects one graphic at a time. Items persist between calls to reuse their
 * storage, so count_, not items_.size(), marks the live part, and a returned span holds only until
 * the next Collect.
 */
#include "platform/ui/UiDrawList.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Device.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/RectNode.hpp"

namespace vq {

bool UiDrawList::AddItem(const Canvas& canvas, Graphic& graphic, bool anyMasks) {
  RectNode* rect = graphic.rect();
  if (!rect || !graphic.isActiveAndEnabled()) return false;
  const float groupAlpha = CanvasGroup::EffectiveAlpha(graphic.gameObject());
  glm::vec4 colour = graphic.colour;
  colour.a *= groupAlpha;
  auto* image = dynamic_cast<UiImage*>(&graphic);
  auto* text = dynamic_cast<Text*>(&graphic);
  if (!image && !text) return false;
  // Text with a transparent base colour goes on, since a colour tag can give a run its own alpha.
  if (image && colour.a <= 0.0f) return false;
  const auto corners = rect->ScreenCorners();
  if (!corners) return false;
  ScreenRect clip;
  bool clipped = false;
  if (anyMasks) {
    if (const auto found = RectMask::ClipOf(graphic.gameObject())) {
      clip = *found;
      clipped = true;
    }
  }
  if (clipped) {
    // Starts at a corner, as starting at zero would stretch the bounds to the screen's origin. A
    // turned widget is tested by its axis-aligned bounds, so it may be kept with nothing visible
    // inside the clip.
    ScreenRect bounds{(*corners)[0], (*corners)[0]};
    for (const glm::vec2& c : *corners) {
      bounds.min = glm::min(bounds.min, c);
      bounds.max = glm::max(bounds.max, c);
    }
    if (bounds.Overlap(clip).Empty()) return false;
  }

  // The slot is claimed only by the increment at the end, so a text rejected after filling it
  // leaves it to the next graphic.
  if (count_ == items_.size()) items_.emplace_back();
  UiDrawItem& item = items_[count_];
  item.kind = image ? UiDrawItem::Kind::Image : UiDrawItem::Kind::Text;
  item.canvas = &canvas;
  item.corners = *corners;
  const auto& c = *corners;
  item.centre = (c[0] + c[2]) * 0.5f;
  item.size = {glm::length(c[1] - c[0]), glm::length(c[3] - c[0])};
  const glm::vec2 xAxis = c[1] - c[0];
  item.rotationDegrees = glm::degrees(std::atan2(xAxis.y, xAxis.x));
  const float units = rect->RectSize().x;
  // 200 pixels across 100 units gives 2; a rectangle without width falls back to the canvas scale.
  item.pixelsPerUnit = units > 0.0f ? item.size.x / units : canvas.ScaleFactor();
  item.colour = colour;
  item.clipped = clipped;
  item.clip = clip;
  item.image = image;
  item.text = text;
  // The runs and their strings keep their storage for the next frame: a label longer
  // than a short string, copied afresh, would allocate every frame.
  std::size_t runs = 0;
  if (text) {
    for (const ColouredRun& run : text->CachedRuns()) {
      if (run.colour.a * groupAlpha <= 0.0f) continue;
      if (runs == item.runs.size()) item.runs.emplace_back();
      ColouredRun& shown = item.runs[runs++];
      shown.text.assign(run.text);
      shown.colour = run.colour;
      shown.colour.a *= groupAlpha;
    }
  }
  // Drops runs left over from the slot's previous use.
  item.runs.resize(runs);
  if (text && runs == 0) return false;
  ++count_;
  return true;
}

std::span<const UiDrawItem> UiDrawList::Collect(Device& device) {
  Device::Scope scope(device);
  device.FindComponents(canvases_);
  device.FindComponents(masks_);
  const bool anyMasks = !masks_.empty();
  roots_.clear();
  // Nested canvases are left out because the walk from their root reaches their graphics, which
  // would otherwise be listed twice.
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled() && Canvas::RootCanvasOf(c->gameObject()) == c) roots_.push_back(c);
  // A stable insertion sort: few canvases, and no scratch memory.
  for (std::size_t i = 1; i < roots_.size(); ++i)
    for (std::size_t j = i; j > 0 && roots_[j]->sortingOrder < roots_[j - 1]->sortingOrder; --j)
      std::swap(roots_[j], roots_[j - 1]);

  count_ = 0;
  for (Canvas* canvas : roots_) {
    canvas->gameObject().VisitHierarchy(false, [&](GameObject& object) {
      object.GetComponents(graphics_);
      for (Graphic* g : graphics_) AddItem(*canvas, *g, anyMasks);
      graphics_.clear();
      return true;
    });
  }
  return {items_.data(), count_};
}

std::vector<UiDrawItem> CollectUiDrawItems(Device& device) {
  UiDrawList list;
  const auto items = list.Collect(device);
  // Copied out, because the span points into the local list.
  return {items.begin(), items.end()};
}

}  // namespace vq
