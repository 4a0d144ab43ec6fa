#include "platform/ui/UiDrawList.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Device.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/RectNode.hpp"

namespace vq {

namespace {

void AddItem(const Canvas& canvas, Graphic& graphic, std::vector<UiDrawItem>& out) {
  RectNode* rect = graphic.rect();
  if (!rect || !graphic.isActiveAndEnabled()) return;
  const float groupAlpha = CanvasGroup::EffectiveAlpha(graphic.gameObject());
  glm::vec4 colour = graphic.colour;
  colour.a *= groupAlpha;
  auto* image = dynamic_cast<UiImage*>(&graphic);
  auto* text = dynamic_cast<Text*>(&graphic);
  if (!image && !text) return;
  if (image && colour.a <= 0.0f) return;
  const auto corners = rect->ScreenCorners();
  if (!corners) return;

  UiDrawItem item;
  item.kind = image ? UiDrawItem::Kind::Image : UiDrawItem::Kind::Text;
  item.canvas = &canvas;
  item.corners = *corners;
  const auto& c = *corners;
  item.centre = (c[0] + c[2]) * 0.5f;
  item.size = {glm::length(c[1] - c[0]), glm::length(c[3] - c[0])};
  const glm::vec2 xAxis = c[1] - c[0];
  item.rotationDegrees = glm::degrees(std::atan2(xAxis.y, xAxis.x));
  const float units = rect->RectSize().x;
  item.pixelsPerUnit = units > 0.0f ? item.size.x / units : canvas.ScaleFactor();
  item.colour = colour;
  item.image = image;
  item.text = text;
  if (text) {
    item.runs = text->Runs();
    for (ColouredRun& run : item.runs) run.colour.a *= groupAlpha;
    item.runs.erase(std::remove_if(item.runs.begin(), item.runs.end(), [](const ColouredRun& r) { return r.colour.a <= 0.0f; }),
                    item.runs.end());
    if (item.runs.empty()) return;
  }
  out.push_back(std::move(item));
}

}  // namespace

std::vector<UiDrawItem> CollectUiDrawItems(Device& device) {
  Device::Scope scope(device);
  std::vector<Canvas*> roots;
  for (Canvas* c : device.FindComponents<Canvas>())
    if (c->isActiveAndEnabled() && Canvas::RootCanvasOf(c->gameObject()) == c) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });

  std::vector<UiDrawItem> items;
  for (Canvas* canvas : roots) {
    canvas->gameObject().VisitHierarchy(false, [&](GameObject& object) {
      std::vector<Graphic*> graphics;
      object.GetComponents(graphics);
      for (Graphic* g : graphics) AddItem(*canvas, *g, items);
      return true;
    });
  }
  return items;
}

}  // namespace vq
