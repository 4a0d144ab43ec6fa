#pragma once
// The root of a tree of UI widgets. Widgets below a canvas lay out in canvas units:
//  - ScreenSpace: drawn over the scene; one canvas unit is ScaleFactor() pixels, and
//    the canvas covers the whole screen (its size is the screen size / scale factor).
//  - WorldSpace: a flat panel at the canvas object's transform, `worldSize` canvas
//    units wide and high, centred on the transform's origin in its local x-y plane
//    (scale the transform to size it in the world). Points reach the screen through
//    `worldToScreen`, the camera's projection, when one is set.
// Canvases with a higher `sortingOrder` are drawn above and take pointer input first;
// equal orders go by creation (later on top). A canvas below another canvas in the
// hierarchy is part of its parent's tree (its own settings are not used).
#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "platform/runtime/Component.hpp"

namespace vq {

class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpace, WorldSpace };
  enum class ScaleMode {
    ConstantPixelSize,    // `scaleFactor` pixels per canvas unit
    ScaleWithScreenSize,  // scaled so that `referenceResolution` fits the screen
  };

  RenderMode renderMode = RenderMode::ScreenSpace;
  ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1.0f;
  glm::vec2 referenceResolution{1920.0f, 1080.0f};
  // ScaleWithScreenSize: 0 matches the width, 1 the height, between blends the two
  // (in log space, so halving one side and doubling the other gives scale 1 at 0.5).
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;

  // WorldSpace only.
  glm::vec2 worldSize{100.0f, 100.0f};
  // World point -> screen point (x, y pixels, bottom-left origin; z depth in front of
  // the camera). Without it a world-space canvas has no screen position.
  std::function<glm::vec3(const glm::vec3&)> worldToScreen;

  bool isScreenSpace() const { return renderMode == RenderMode::ScreenSpace; }
  // Pixels per canvas unit (1 for world-space canvases).
  float ScaleFactor() const;
  // The canvas's extent in canvas units, from (0, 0) to Size().
  glm::vec2 Size() const;

  glm::vec3 CanvasToWorld(glm::vec2 canvasPoint) const;
  // Absent for a world-space canvas without a projection or for a point behind it.
  std::optional<glm::vec2> CanvasToScreen(glm::vec2 canvasPoint) const;
  // Screen-space canvases only (absent for world-space ones).
  std::optional<glm::vec2> ScreenToCanvas(glm::vec2 screenPoint) const;

  // The canvas whose tree holds `object` (the outermost canvas among its ancestors,
  // itself included), or nullptr.
  static Canvas* RootCanvasOf(GameObject& object);
};

}  // namespace vq
