#pragma once
// Where the views of a split screen sit in the window: one view fills it, two stand
// side by side, three or four take its quarters (reading order, the first seat top
// left). A thin border separates neighbouring views.
#include <vector>

#include "platform/render/RenderTypes.hpp"

namespace velquor::app {

inline constexpr int kMaxSeats = 4;
inline constexpr int kViewBorderPixels = 2;

// `count` views (1 to kMaxSeats) in a window of `window` pixels.
std::vector<vq::ViewRect> SplitLayout(glm::ivec2 window, int count);

}  // namespace velquor::app
