#include "FramePacer.hpp"

namespace velquor::app {

void FramePacer::Configure(bool vsyncAccepted, int refreshRate, int targetFrameRate) {
  const int display = refreshRate > 0 ? refreshRate : kUnknownRefreshRate;
  const int rate = targetFrameRate > 0 && targetFrameRate < display ? targetFrameRate : display;
  period_ = 1.0 / rate;
  vsyncAccepted_ = vsyncAccepted;
  // A slower target than the display always needs the pacer; otherwise vsync is
  // trusted until timing shows it does not wait.
  const bool slowerThanDisplay = rate < display;
  limiting_ = !vsyncAccepted || slowerThanDisplay;
  probing_ = vsyncAccepted && !slowerThanDisplay;
  probed_ = 0;
  probedSeconds_ = 0.0;
  last_ = {};
  deadline_ = {};
}

FramePacer::Clock::time_point FramePacer::FramePresented(Clock::time_point now) {
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period_));
  if (probing_ && last_ != Clock::time_point{}) {
    probedSeconds_ += std::chrono::duration<double>(now - last_).count();
    if (++probed_ >= kProbeFrames) {
      probing_ = false;
      limiting_ = probedSeconds_ / probed_ < kVsyncShare * period_;
    }
  }
  last_ = now;
  if (!limiting_) return now;
  // Frames keep to a steady beat; one that ran late starts the beat again rather than
  // hurrying the next ones.
  deadline_ = deadline_ == Clock::time_point{} ? now + period : deadline_ + period;
  if (deadline_ < now) deadline_ = now;
  return deadline_;
}

}  // namespace velquor::app
