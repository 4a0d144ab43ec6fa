#pragma once
// Runs a device in a real window: window events feed the UI pointers, the keyboard
// axes, the focused text field, a game controller and the focus notices; the device steps on real time and
// its scene is drawn from the main camera. Prints one status line per second with the
// frame rate, the frame's CPU time split into simulation and drawing, and the median
// frame time (`frame_ms=`).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GamepadKeys.hpp"
#include "FramePacer.hpp"
#include "FrameTimeWindow.hpp"
#include "GamepadSticks.hpp"
#include "platform/render/Screenshot.hpp"
#include "platform/render/WindowEvent.hpp"

namespace vq {
class Device;
class Window;
class Renderer;
class SceneDrawer;
}  // namespace vq

namespace velquor::app {

class WindowedRunner {
 public:
  using StatusPart = std::function<std::string()>;

  explicit WindowedRunner(vq::Device& device);
  ~WindowedRunner();
  WindowedRunner(const WindowedRunner&) = delete;
  WindowedRunner& operator=(const WindowedRunner&) = delete;

  void AddStatus(StatusPart part) { parts_.push_back(std::move(part)); }
  void OnFrame(std::function<void()> fn) { frameHooks_.push_back(std::move(fn)); }

  // Opens the window and the renderer. False (with `error`) when no display can be
  // opened or the renderer cannot start.
  bool Open(std::string& error, bool hidden = false);
  // Runs until the window closes, SIGINT/SIGTERM, or the limits. With `frames` the
  // game steps 1/60 s per frame (so a screenshot does not depend on the machine's
  // speed) and, with `screenshot` set, the last frame is written there as a PNG.
  int Run(std::optional<double> seconds, std::optional<long> frames, const std::optional<std::string>& screenshot);

  // One frame, in parts, for tests: take the window's events, step the device by
  // `dt` and draw. Capture() reads the drawn frame back; Present() shows it.
  void PumpEvents();
  void Dispatch(const vq::WindowEvent& event);
  void StepAndDraw(float dt);
  // Draws the device's scene as it stands, without stepping it.
  void Draw();
  vq::Image Capture() const;
  void Present();
  const FramePacer& pacer() const { return pacer_; }
  vq::Window& window() { return *window_; }
  vq::Renderer& renderer() { return *renderer_; }

 private:
  vq::Device& device_;
  std::unique_ptr<vq::Window> window_;
  std::unique_ptr<vq::Renderer> renderer_;
  std::unique_ptr<vq::SceneDrawer> drawer_;
  std::vector<StatusPart> parts_;
  std::vector<std::function<void()>> frameHooks_;
  GamepadSticks gamepad_;
  GamepadKeys gamepadKeys_;
  FramePacer pacer_;
  int pacedTarget_ = 0;      // the target frame rate the pacer was configured for
  int appliedShadows_ = -1;  // the shadow quality last handed to the renderer
  void ApplyQuality();
  double simTime_ = 0.0;
  double drawTime_ = 0.0;
  FrameTimeWindow frameTimes_;  // each frame's simulation and drawing together
};

}  // namespace velquor::app
