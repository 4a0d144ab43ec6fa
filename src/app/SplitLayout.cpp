/*
 * Divides the window into two columns and one or two rows, trimming each view where it faces a
 * neighbour.
 */
#include "SplitLayout.hpp"

#include <algorithm>

namespace velquor::app {

std::vector<vq::ViewRect> SplitLayout(glm::ivec2 window, int count) {
  count = std::clamp(count, 1, kMaxSeats);
  if (count == 1) return {vq::ViewRect{{0, 0}, window}};
  const int columns = 2;
  const int rows = count == 2 ? 1 : 2;
  const int half = kViewBorderPixels / 2;
  std::vector<vq::ViewRect> views;
  for (int i = 0; i < count; ++i) {
    const int column = i % columns;
    const int rowFromTop = i / columns;
    // Cell edges in whole pixels, so neighbouring cells meet exactly.
    const int x0 = window.x * column / columns;
    const int x1 = window.x * (column + 1) / columns;
    // Rows count from the top while y grows upwards, hence the subtraction.
    const int y1 = window.y - window.y * rowFromTop / rows;
    const int y0 = window.y - window.y * (rowFromTop + 1) / rows;
    // The border is taken from the inner edges only.
    const int left = x0 + (column > 0 ? half : 0);
    // A 101-pixel width is cut at 50; the trimmed views span 0 to 49 and 51 to 101.
    const int right = x1 - (column < columns - 1 ? half : 0);
    const int bottom = y0 + (rowFromTop < rows - 1 ? half : 0);
    const int top = y1 - (rowFromTop > 0 ? half : 0);
    // A tiny or zero-sized window still gives split views one pixel each way.
    views.push_back(vq::ViewRect{{left, bottom}, {std::max(1, right - left), std::max(1, top - bottom)}});
  }
  return views;
}

}  // namespace velquor::app
