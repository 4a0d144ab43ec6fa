#include "platform/runtime/Clock.hpp"

#include <algorithm>

namespace vq {

void Clock::BeginFrame(float unscaledDelta) {
  // Unscaled time follows the real clock; only game time is capped after a hitch.
  unscaledDelta = std::max(unscaledDelta, 0.0f);
  unscaledDeltaTime_ = unscaledDelta;
  deltaTime_ = std::min(unscaledDelta, maximumDeltaTime_) * timeScale_;
  unscaledTime_ += unscaledDelta;
  time_ += deltaTime_;
  fixedAccumulator_ += deltaTime_;
  ++frameCount_;
}

int Clock::TakeFixedSteps() {
  // A tiny tolerance keeps 0.02 s steps from slipping a frame through rounding.
  const double step = fixedDeltaTime_;
  int steps = 0;
  while (fixedAccumulator_ + 1e-7 >= step && steps < kMaxFixedStepsPerFrame) {
    fixedAccumulator_ -= step;
    ++steps;
  }
  if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, step);
  if (fixedAccumulator_ < 0.0) fixedAccumulator_ = 0.0;
  return steps;
}

}  // namespace vq
