/*
 * Drives the device through a loop of step, frame hooks and status check, with the limits tested
 * around them. Only the step is timed, so a hook that sleeps to hold real time does not raise the
 * reported frame time.
 */
#include "HeadlessRunner.hpp"

#include <chrono>
#include <cstdio>

#include "StopFlag.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor::app {

void HeadlessRunner::PrintStatus() {
  std::string line = fmt::format("t={:.1f}s frame={} frame_ms={:.2f} objects={}", device_.clock().time(),
                                 device_.clock().frameCount(), frameTimes_.TakeMedian(), device_.objectCount());
  for (auto& part : parts_) {
    std::string extra = part();
    if (!extra.empty()) line += " " + extra;
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int HeadlessRunner::Run(std::optional<double> seconds, std::optional<long> frames) {
  double nextStatus = 1.0;
  long frame = 0;
  while (!StopFlag::Requested()) {
    if (frames && frame >= *frames) break;
    // The tolerance counts a clock that rounding left a hair short as having arrived, which avoids
    // an extra frame.
    if (seconds && device_.clock().time() + 1e-9 >= *seconds) break;
    const auto stepStart = std::chrono::steady_clock::now();
    device_.Step(frameTime_);
    frameTimes_.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stepStart).count());
    ++frame;
    for (auto& hook : frameHooks_) hook();
    // At time scale 0 (pause) game time stands still; report by unscaled time then.
    const double now = device_.clock().timeScale() > 0.0f ? device_.clock().time() : device_.clock().unscaledTime();
    if (now + 1e-9 >= nextStatus) {
      PrintStatus();
      // Advances one second per line, so a clock that jumps from below 1 to 3.2 prints on three
      // successive frames.
      nextStatus += 1.0;
    }
    // The check at the loop's top reads scaled time, which a pause freezes; without this one a
    // paused run would never reach its time limit.
    if (seconds && device_.clock().timeScale() == 0.0f && device_.clock().unscaledTime() >= *seconds) break;
  }
  return 0;
}

}  // namespace velquor::app
