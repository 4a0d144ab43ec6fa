#pragma once
// Runs a device in a real window: window events feed the UI pointers, the keyboard
// axes, the focused text field and the focus notices, and the game controllers work
// the sticks and the menu keys; the device steps on real time and its scene is drawn
// from the main camera. Prints one status line per second with the frame rate, the
// frame's CPU time split into simulation and drawing, the median frame time
// (`frame_ms=`), the controllers connected and the seats.
//
// More seats split the window (SplitLayout): each added seat is another device of
// this process, stepped with the first and drawn from its own camera in a view of its
// own, with its input sorted out by SeatInputs and its sounds mixed into the first
// seat's sound card (its music left out: the first seat plays it). A lone seat is
// driven by the controller plugged in last (LocalGamepad); on a split screen each
// controller drives the seat it claimed with a button press.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GamepadKeys.hpp"
#include "FramePacer.hpp"
#include "FrameTimeWindow.hpp"
#include "GamepadSticks.hpp"
#include "LocalGamepad.hpp"
#include "SeatInputs.hpp"
#include "platform/render/SceneDrawer.hpp"
#include "platform/render/Screenshot.hpp"
#include "platform/render/WindowEvent.hpp"

namespace vq {
class Device;
class Window;
class Renderer;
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

  // Another seat on this screen, after those already here, and its removal (before
  // its device goes). Open the window first.
  void AddSeat(vq::Device& device);
  void RemoveSeat(vq::Device& device);
  int seats() const { return static_cast<int>(seats_.size()); }
  const SeatInputs& seatInputs() const { return inputs_; }
  // Game controller `controller`'s state this frame, handed to the seat it drives (a
  // button press claims a free seat). PumpEvents passes the window's controller as 0.
  void ApplyController(int controller, const vq::GamepadState& pad);
  void OnFrame(std::function<void()> fn) { frameHooks_.push_back(std::move(fn)); }

  // Opens the window (`size` pixels) and the renderer. False (with `error`) when no
  // display can be opened or the renderer cannot start.
  bool Open(std::string& error, bool hidden = false, glm::ivec2 size = {1280, 720});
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
  const LocalGamepad& localGamepad() const { return localPad_; }

 private:
  struct Seat {
    vq::Device* device = nullptr;
    GamepadSticks gamepad;
    GamepadKeys gamepadKeys;
    std::optional<int> heldBy;                    // the controller whose state was last applied here
    std::optional<SeatInputs::Source> captioned;  // what `label` says
    std::string label;                            // how the seat is played, shown in its view
  };
  void Relayout();
  // With three seats the fourth quarter of the window shows the match: the wave, the
  // enemies left and every player with their kills (a downed one marked).
  void DrawMatchPanel();
  int TypingSeat();
  void InstallMotor(Seat& seat, int index);
  Seat& SeatOf(int index) { return seats_[static_cast<std::size_t>(index)]; }

  vq::Device& device_;
  std::vector<Seat> seats_;  // the first is device_
  SeatInputs inputs_;
  std::vector<vq::SceneDrawer::View> views_;
  std::vector<vq::TextRun> captionRun_;  // reused for every seat's caption
  std::vector<vq::TextRun> panelRuns_;   // the match panel's lines, reused
  std::unique_ptr<vq::Window> window_;
  std::unique_ptr<vq::Renderer> renderer_;
  std::unique_ptr<vq::SceneDrawer> drawer_;
  std::vector<StatusPart> parts_;
  std::vector<std::function<void()>> frameHooks_;
  LocalGamepad localPad_;
  FramePacer pacer_;
  int pacedTarget_ = 0;      // the target frame rate the pacer was configured for
  int appliedShadows_ = -1;  // the shadow quality last handed to the renderer
  void ApplyQuality();
  double simTime_ = 0.0;
  double drawTime_ = 0.0;
  FrameTimeWindow frameTimes_;  // each frame's simulation and drawing together
};

}  // namespace velquor::app
