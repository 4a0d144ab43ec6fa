#pragma once
// Steps a device at a fixed frame time without a window and prints one status line
// per second of game time (with the median time of its frames, `frame_ms=`). Stops
// after --seconds/--frames or when the run's StopFlag is set (SIGINT/SIGTERM).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FrameTimeWindow.hpp"

namespace vq {
class Device;
}

namespace velquor::app {

class HeadlessRunner {
 public:
  using StatusPart = std::function<std::string()>;

  HeadlessRunner(vq::Device& device, float frameTime) : device_(device), frameTime_(frameTime) {}

  // Adds a piece of text to every status line (connections, objects, positions...).
  void AddStatus(StatusPart part) { parts_.push_back(std::move(part)); }
  // Called once per frame after the device's step.
  void OnFrame(std::function<void()> fn) { frameHooks_.push_back(std::move(fn)); }

  // Returns the process exit code.
  int Run(std::optional<double> seconds, std::optional<long> frames);

 private:
  void PrintStatus();

  vq::Device& device_;
  float frameTime_;
  std::vector<StatusPart> parts_;
  std::vector<std::function<void()>> frameHooks_;
  FrameTimeWindow frameTimes_;
};

}  // namespace velquor::app
