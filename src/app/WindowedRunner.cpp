#include "WindowedRunner.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

#include "HeadlessRunner.hpp"
#include "platform/audio/DeviceAudio.hpp"
#include "platform/device/GraphicsDevice.hpp"
#include "platform/device/Vibration.hpp"
#include "platform/input/Input.hpp"
#include "platform/render/GraphicsDeviceId.hpp"
#include "platform/render/KeyMapping.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/SceneDrawer.hpp"
#include "platform/render/Window.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/runtime/QualitySettings.hpp"
#include "platform/ui/PointerRouter.hpp"
#include "platform/ui/Screen.hpp"

namespace velquor::app {

namespace {
using Clock = std::chrono::steady_clock;
// A bomb's buzz on a game controller.
constexpr float kRumbleStrength = 0.8f;
constexpr int kRumbleMilliseconds = 300;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
}  // namespace

WindowedRunner::WindowedRunner(vq::Device& device) : device_(device) {}
WindowedRunner::~WindowedRunner() {
  vq::Vibration::Of(device_).SetMotor(nullptr);
  // The renderer's GL objects go before the window's context.
  drawer_.reset();
  renderer_.reset();
  window_.reset();
}

bool WindowedRunner::Open(std::string& error, bool hidden) {
  vq::WindowConfig config;
  config.hidden = hidden;
  window_ = vq::Window::Create(config, error);
  if (!window_) return false;
  renderer_ = std::make_unique<vq::Renderer>();
  if (!renderer_->Initialise(vq::RendererConfig{}, error)) {
    renderer_.reset();
    window_.reset();
    return false;
  }
  drawer_ = std::make_unique<vq::SceneDrawer>(*renderer_);
  pacedTarget_ = vq::QualitySettings::Of(device_).targetFrameRate;
  pacer_.Configure(window_->VsyncAccepted(), window_->RefreshRate(), pacedTarget_);
  vq::Screen::Of(device_).SetSize(glm::vec2(window_->DrawableSize()));
  vq::GraphicsDevice::Of(device_).SetIdentifier(vq::CurrentGraphicsDeviceIdentifier());
  // A player in front of a window hears the game; headless devices stay silent.
  vq::DeviceAudio::Of(device_).OpenOutput();
  // The device vibrates through the game controller, when one is connected.
  vq::Vibration::Of(device_).SetMotor(
      [window = window_.get()] { return window->Rumble(kRumbleStrength, kRumbleMilliseconds); });
  return true;
}

void WindowedRunner::Dispatch(const vq::WindowEvent& e) {
  vq::Device::Scope scope(device_);
  vq::Device::CallbackScope callbacks(device_);  // game code runs: scene loads wait for the frame's end
  vq::PointerRouter& router = vq::PointerRouter::Of(device_);
  vq::Input& input = vq::Input::Of(device_);
  switch (e.type) {
    case vq::WindowEventType::PointerDown:
      router.PointerDown(e.pointerId, e.position);
      break;
    case vq::WindowEventType::PointerMove:
      router.PointerMove(e.pointerId, e.position);
      input.SetMousePosition(e.position);
      break;
    case vq::WindowEventType::PointerUp:
      router.PointerUp(e.pointerId, e.position);
      break;
    case vq::WindowEventType::KeyDown:
      // A field being typed into takes the editing keys and keeps the others from the
      // game (typing a name drives nothing).
      if (vq::InputField* field = vq::InputField::Focused()) {
        const vq::Key key = vq::KeyFromScancode(e.scancode);
        if (key == vq::Key::Backspace) field->DeleteBackward();
        if (key == vq::Key::Enter || key == vq::Key::Escape || key == vq::Key::Tab) field->DeactivateInputField();
        break;
      }
      if (!e.repeat) input.SetKey(vq::KeyFromScancode(e.scancode), true);
      break;
    case vq::WindowEventType::TextInput:
      if (vq::InputField* field = vq::InputField::Focused()) field->InsertText(e.text);
      break;
    case vq::WindowEventType::KeyUp:
      input.SetKey(vq::KeyFromScancode(e.scancode), false);
      break;
    case vq::WindowEventType::Background:
      router.CancelAll();
      input.ReleaseAllKeys();
      device_.SetApplicationPaused(true);
      break;
    case vq::WindowEventType::Foreground:
      device_.SetApplicationPaused(false);
      break;
    case vq::WindowEventType::Resized:
      vq::Screen::Of(device_).SetSize(glm::vec2(e.size));
      break;
    case vq::WindowEventType::Quit:
      break;
  }
}

void WindowedRunner::PumpEvents() {
  for (const vq::WindowEvent& e : window_->PollEvents()) Dispatch(e);
  gamepad_.Apply(device_, window_->Gamepad());
  gamepadKeys_.Apply(device_, window_->Gamepad());
}

void WindowedRunner::StepAndDraw(float dt) {
  const auto simStart = Clock::now();
  device_.Step(dt);
  {
    vq::Device::Scope scope(device_);
    for (auto& hook : frameHooks_) hook();
  }
  const auto drawStart = Clock::now();
  Draw();
  const auto drawEnd = Clock::now();
  simTime_ += Seconds(drawStart - simStart);
  drawTime_ += Seconds(drawEnd - drawStart);
  frameTimes_.Add(1000.0 * Seconds(drawEnd - simStart));
}

void WindowedRunner::ApplyQuality() {
  // Game code sets the engine's quality; it reaches the renderer and the pacer when it
  // changes, so a renderer set by hand keeps its setting until then.
  const vq::QualitySettings& quality = vq::QualitySettings::Of(device_);
  if (const int shadows = static_cast<int>(quality.shadows); shadows != appliedShadows_) {
    appliedShadows_ = shadows;
    renderer_->SetShadowQuality(quality.shadows == vq::QualitySettings::Shadows::HardOnly
                                    ? vq::ShadowQuality::Hard
                                    : vq::ShadowQuality::Disabled);
  }
  if (quality.targetFrameRate != pacedTarget_) {
    pacedTarget_ = quality.targetFrameRate;
    pacer_.Configure(window_->VsyncAccepted(), window_->RefreshRate(), pacedTarget_);
  }
}

void WindowedRunner::Draw() {
  ApplyQuality();
  drawer_->Draw(device_, window_->DrawableSize());
}

vq::Image WindowedRunner::Capture() const { return vq::Screenshot::Capture(window_->DrawableSize()); }

void WindowedRunner::Present() { window_->SwapBuffers(); }

int WindowedRunner::Run(std::optional<double> seconds, std::optional<long> frames,
                        const std::optional<std::string>& screenshot) {
  long frame = 0;
  auto last = Clock::now();
  auto statusStart = last;
  int statusFrames = 0;
  while (!window_->QuitRequested() && !HeadlessRunner::StopRequested()) {
    if (frames && frame >= *frames) break;
    if (seconds && device_.clock().unscaledTime() >= *seconds) break;
    PumpEvents();
    const auto now = Clock::now();
    const float dt = static_cast<float>(Seconds(now - last));
    last = now;
    StepAndDraw(frames ? 1.0f / 60.0f : dt);
    ++frame;
    if (screenshot && frames && frame == *frames) {
      if (vq::Screenshot::SavePng(Capture(), *screenshot))
        std::printf("velquor: wrote %s\n", screenshot->c_str());
      else
        std::fprintf(stderr, "velquor: could not write %s\n", screenshot->c_str());
    }
    Present();
    std::this_thread::sleep_until(pacer_.FramePresented(Clock::now()));
    ++statusFrames;
    const auto end = Clock::now();
    if (Seconds(end - statusStart) >= 1.0) {
      const double span = Seconds(end - statusStart);
      std::string line =
          fmt::format("fps={:.0f} sim={:.2f}ms draw={:.2f}ms frame_ms={:.2f} objects={}", statusFrames / span,
                      1000.0 * simTime_ / statusFrames, 1000.0 * drawTime_ / statusFrames, frameTimes_.TakeMedian(),
                      device_.objectCount());
      {
        vq::Device::Scope scope(device_);
        for (auto& part : parts_) {
          std::string extra = part();
          if (!extra.empty()) line += " " + extra;
        }
      }
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
      statusStart = end;
      simTime_ = drawTime_ = 0.0;
      statusFrames = 0;
    }
  }
  return 0;
}

}  // namespace velquor::app
