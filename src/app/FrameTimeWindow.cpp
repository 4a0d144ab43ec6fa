/*
 * Partially sorts the samples to reach the middle one; an even count yields the upper middle, so
 * {4, 10} gives 10.
 */
#include "FrameTimeWindow.hpp"

#include <algorithm>

namespace velquor::app {

double FrameTimeWindow::TakeMedian() {
  if (samples_.empty()) return 0.0;
  const auto middle = samples_.begin() + static_cast<std::ptrdiff_t>(samples_.size() / 2);
  std::nth_element(samples_.begin(), middle, samples_.end());
  const double median = *middle;
  samples_.clear();
  return median;
}

}  // namespace velquor::app
