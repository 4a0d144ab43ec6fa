#pragma once
// Runs a device in a real window: window events feed the UI pointers, the keyboard
// axes, a game controller and the focus notices; the device steps on real time and
// its scene is drawn from the main camera. Prints one status line per second with the
// frame rate and the frame's CPU time split into simulation and drawing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vq {
class Device;
class Window;
}  // namespace vq

namespace velquor::app {

class WindowedRunner {
 public:
  using StatusPart = std::function<std::string()>;

  explicit WindowedRunner(vq::Device& device) : device_(device) {}

  void AddStatus(StatusPart part) { parts_.push_back(std::move(part)); }
  void OnFrame(std::function<void()> fn) { frameHooks_.push_back(std::move(fn)); }

  // Opens the window. False (with `error`) when no display can be opened.
  bool Open(std::string& error, bool hidden = false);
  // Runs until the window closes, SIGINT/SIGTERM, or the limits. With `screenshot`
  // set, the last frame is written there as a PNG. Returns the exit code.
  int Run(std::optional<double> seconds, std::optional<long> frames, const std::optional<std::string>& screenshot);

  ~WindowedRunner();

 private:
  void FeedGamepad();

  vq::Device& device_;
  std::unique_ptr<vq::Window> window_;
  std::vector<StatusPart> parts_;
  std::vector<std::function<void()>> frameHooks_;
  bool gamepadDriving_ = false;
  bool gamepadAiming_ = false;
};

}  // namespace velquor::app
