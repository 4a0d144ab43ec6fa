/*
 * Converts points between a canvas's own units, screen pixels and the world. In screen space,
 * ScaleFactor() is the one link: Size() and ScreenToCanvas() divide by it, the other conversions
 * multiply. A world canvas is centred on its transform and needs the worldToScreen callback to
 * reach the screen.
 */
#include "platform/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime/GameObject.hpp"
#include "platform/ui/Screen.hpp"

namespace vq {

float Canvas::ScaleFactor() const {
  if (!isScreenSpace()) return 1.0f;
  if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  const glm::vec2 screen = Screen::Of(device()).size();
  // Blending logarithms makes doubling and halving cancel out: with width ratio 2, height ratio
  // 0.5 and match 0.5 the result is 1.
  const float logWidth = std::log2(screen.x / referenceResolution.x);
  const float logHeight = std::log2(screen.y / referenceResolution.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

glm::vec2 Canvas::Size() const {
  if (!isScreenSpace()) return worldSize;
  return Screen::Of(device()).size() / ScaleFactor();
}

glm::vec3 Canvas::CanvasToWorld(glm::vec2 canvasPoint) const {
  if (isScreenSpace()) return glm::vec3(canvasPoint * ScaleFactor(), 0.0f);
  const glm::vec2 local = canvasPoint - worldSize * 0.5f;
  return transform().TransformPoint(glm::vec3(local, 0.0f));
}

std::optional<glm::vec2> Canvas::CanvasToScreen(glm::vec2 canvasPoint) const {
  if (isScreenSpace()) return canvasPoint * ScaleFactor();
  if (!worldToScreen) return std::nullopt;
  const glm::vec3 screen = worldToScreen(CanvasToWorld(canvasPoint));
  // A depth of zero or less counts as not on screen.
  if (screen.z <= 0.0f) return std::nullopt;
  return glm::vec2(screen);
}

std::optional<glm::vec2> Canvas::ScreenToCanvas(glm::vec2 screenPoint) const {
  if (!isScreenSpace()) return std::nullopt;
  return screenPoint / ScaleFactor();
}

Canvas* Canvas::RootCanvasOf(GameObject& object) {
  Canvas* root = nullptr;
  // Climbing on after a find lets the outermost canvas win.
  for (Transform* t = &object.transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

}  // namespace vq
