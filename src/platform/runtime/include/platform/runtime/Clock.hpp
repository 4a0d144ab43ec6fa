#pragma once
// Game time (scaled), unscaled time, the time scale and the fixed step.
#include <cstdint>

namespace vq {

class Clock {
 public:
  // Frame time in game time. Inside a fixed step this is the fixed step length.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float step) { fixedDeltaTime_ = step > 0.0001f ? step : 0.0001f; }
  // Seconds of game time and of unscaled time since the device started.
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  std::uint64_t frameCount() const { return frameCount_; }

  // Used by the device's frame.
  void BeginFrame(float unscaledDelta);
  // Number of fixed steps this frame (at most kMaxFixedStepsPerFrame).
  int TakeFixedSteps();
  void SetInFixedStep(bool inStep) { inFixedStep_ = inStep; }

  static constexpr int kMaxFixedStepsPerFrame = 8;

 private:
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  float timeScale_ = 1.0f;
  float fixedDeltaTime_ = 0.02f;
  float maximumDeltaTime_ = 1.0f / 3.0f;
  double fixedAccumulator_ = 0.0;
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  std::uint64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace vq
