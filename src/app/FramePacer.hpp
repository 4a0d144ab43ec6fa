#pragma once
// Keeps the windowed game from running faster than the display: with vsync the swap
// itself waits for the display; where the driver accepts vsync but swaps at once
// anyway (found by timing the first frames), or refuses it, the pacer sleeps each
// frame out to the display's period (60 Hz when the rate is unknown). A target frame
// rate below the display's (the engine's target frame rate) is kept the same way.
// So a laptop does not spin its fans, and a client does not send its per-frame
// commands hundreds of times a second.
#include <chrono>

namespace velquor::app {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kUnknownRefreshRate = 60;
  // Frames timed before deciding whether vsync really paces the swaps.
  static constexpr int kProbeFrames = 30;
  // Swaps faster than this share of the display's period are not waiting for it.
  static constexpr double kVsyncShare = 0.6;

  // `refreshRate` 0 means unknown; `targetFrameRate` 0 means the display's.
  void Configure(bool vsyncAccepted, int refreshRate, int targetFrameRate);
  // The frame that began at the previous call has been presented at `now`: returns
  // the moment to sleep until before the next frame begins (`now` for no wait).
  Clock::time_point FramePresented(Clock::time_point now);

  bool limiting() const { return limiting_; }
  double periodSeconds() const { return period_; }

 private:
  double period_ = 1.0 / kUnknownRefreshRate;
  bool vsyncAccepted_ = false;
  bool limiting_ = true;
  bool probing_ = false;
  int probed_ = 0;
  double probedSeconds_ = 0.0;
  Clock::time_point last_{};
  Clock::time_point deadline_{};
};

}  // namespace velquor::app
