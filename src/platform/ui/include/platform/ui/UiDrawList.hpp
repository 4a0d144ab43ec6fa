#pragma once
// What the renderer needs to draw a device's UI, flattened: every visible image and
// text label with its screen corners and final colours, back to front (canvases by
// sorting order, then creation; within a canvas in hierarchy order). Items whose
// effective alpha is zero, disabled graphics, inactive objects and graphics without a
// RectNode are left out, and so are items wholly outside the masks above them; an
// item a mask cuts through carries its clip.
#include <array>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/RectMask.hpp"
#include "platform/ui/RichText.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiImage.hpp"

namespace vq {

class Canvas;
class Device;

struct UiDrawItem {
  enum class Kind { Image, Text };
  Kind kind = Kind::Image;
  const Canvas* canvas = nullptr;
  // Screen pixels, origin bottom-left: lower-left, lower-right, upper-right, upper-left.
  std::array<glm::vec2, 4> corners{};
  glm::vec2 centre{0.0f};
  glm::vec2 size{0.0f};          // pixels
  float rotationDegrees = 0.0f;  // counter-clockwise
  float pixelsPerUnit = 1.0f;    // scale of canvas units on screen (font sizes)
  glm::vec4 colour{1.0f};        // with the canvas groups' alpha
  bool clipped = false;          // draw only inside `clip` (the masks above the item)
  ScreenRect clip;
  // Image
  const UiImage* image = nullptr;
  // Text: runs with the canvas groups' alpha applied
  const Text* text = nullptr;
  std::vector<ColouredRun> runs;
};

std::vector<UiDrawItem> CollectUiDrawItems(Device& device);

// The same list, kept between frames: a renderer that collects every frame reuses the
// items (and their runs) instead of allocating them anew.
class UiDrawList {
 public:
  // Rebuilds the list for `device` and returns it (valid until the next call).
  std::span<const UiDrawItem> Collect(Device& device);

 private:
  bool AddItem(const Canvas& canvas, Graphic& graphic, bool anyMasks);
  std::vector<Canvas*> canvases_;
  std::vector<RectMask*> masks_;
  std::vector<Canvas*> roots_;
  std::vector<Graphic*> graphics_;
  std::vector<UiDrawItem> items_;  // the first count_ are this frame's
  std::size_t count_ = 0;
};

}  // namespace vq
