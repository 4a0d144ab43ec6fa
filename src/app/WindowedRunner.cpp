#include "WindowedRunner.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "SplitLayout.hpp"
#include "StopFlag.hpp"
#include "core/GameState.hpp"
#include "core/PlayerList.hpp"
#include "platform/audio/DeviceAudio.hpp"
#include "progression/LanguageManager.hpp"
#include "platform/device/ApplicationQuit.hpp"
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
#include "vehicle/Health.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerName.hpp"
#include "vehicle/PlayerStats.hpp"

namespace velquor::app {

namespace {
using Clock = std::chrono::steady_clock;
// A bomb's buzz on a game controller.
constexpr float kRumbleStrength = 0.8f;
constexpr int kRumbleMilliseconds = 300;
// Between the views of a split screen, and the caption saying how each seat is played.
constexpr glm::vec4 kViewBorderColour{0.05f, 0.05f, 0.06f, 1.0f};
constexpr glm::vec4 kSeatCaptionColour{1.0f, 1.0f, 1.0f, 0.85f};
constexpr int kSeatCaptionPixels = 16;
// The caption's top-left corner, in the heads-up display's units from the view's
// top-left corner: just under the plate of the bars.
constexpr glm::vec2 kSeatCaptionCorner{12.0f, 96.0f};
constexpr glm::vec2 kSeatCaptionPadding{8.0f, 3.0f};
constexpr glm::vec4 kSeatCaptionBackColour{0.0f, 0.0f, 0.0f, 0.45f};
// The match panel in the quarter a three-seat split leaves free.
constexpr glm::vec4 kPanelColour{0.12f, 0.13f, 0.17f, 1.0f};
constexpr glm::vec4 kPanelTextColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kPanelNumberColour{1.0f, 0.8f, 0.2f, 1.0f};
constexpr glm::vec4 kPanelDownColour{1.0f, 185.0f / 255.0f, 0.0f, 1.0f};  // the revive marker's orange
constexpr float kPanelFontShare = 0.07f;                                  // of the quarter's height
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A controller whose stick, trigger or button is worked is what its seat plays with.
void NoteController(vq::Device& device, const vq::GamepadState& pad) {
  const bool worked = glm::length(pad.leftStick) > GamepadSticks::kDeadZone ||
                      glm::length(pad.rightStick) > GamepadSticks::kDeadZone ||
                      pad.rightTrigger > GamepadSticks::kTriggerThreshold || pad.a || pad.b || pad.start ||
                      pad.dpadUp || pad.dpadDown || pad.dpadLeft || pad.dpadRight;
  if (pad.connected && worked) vq::Input::Of(device).NoteUsed(vq::InputDevice::Gamepad);
}
vq::InputDevice PointerKind(std::int64_t pointer) {
  return pointer < 0 ? vq::InputDevice::Mouse : vq::InputDevice::Touch;
}

std::string SeatCaption(const SeatInputs::Source& source) {
  const std::string pad =
      source.controller ? fmt::format("{} {}", LanguageManager::Translate("seat_controller"), *source.controller + 1)
                        : std::string();
  if (!source.keyboard) return source.controller ? pad : LanguageManager::Translate("seat_press_button");
  const std::string keys = LanguageManager::Translate("seat_keyboard");
  return source.controller ? keys + " + " + pad : keys;
}
}  // namespace

WindowedRunner::WindowedRunner(vq::Device& device) : device_(device) {
  seats_.push_back(Seat{&device});
  captionRun_.push_back(vq::TextRun{"", kSeatCaptionColour});
}
WindowedRunner::~WindowedRunner() {
  while (seats_.size() > 1) RemoveSeat(*seats_.back().device);
  vq::Vibration::Of(device_).SetMotor(nullptr);
  // The renderer's GL objects go before the window's context.
  drawer_.reset();
  renderer_.reset();
  window_.reset();
}

bool WindowedRunner::Open(std::string& error, bool hidden, glm::ivec2 size) {
  vq::WindowConfig config;
  config.hidden = hidden;
  config.width = size.x;
  config.height = size.y;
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
  Relayout();
  vq::GraphicsDevice::Of(device_).SetIdentifier(vq::CurrentGraphicsDeviceIdentifier());
  // A player in front of a window hears the game; headless devices stay silent.
  vq::DeviceAudio::Of(device_).OpenOutput();
  InstallMotor(seats_.front(), 0);
  return true;
}

void WindowedRunner::InstallMotor(Seat& seat, int index) {
  // A seat vibrates through the game controller it plays with, when it has one.
  vq::Vibration::Of(*seat.device).SetMotor([this, index] {
    if (index >= seats()) return false;
    const std::optional<int> pad = SeatOf(index).heldBy;
    return pad && window_->controllers().Rumble(*pad, kRumbleStrength, kRumbleMilliseconds);
  });
}

void WindowedRunner::AddSeat(vq::Device& device) {
  seats_.push_back(Seat{&device});
  vq::Device::Scope scope(device);
  vq::GraphicsDevice::Of(device).SetIdentifier(vq::CurrentGraphicsDeviceIdentifier());
  // The keyboard is the first seat's: another is played with a controller (or by touch
  // in its view), and tells how until it is.
  vq::Input::Of(device).NoteUsed(vq::InputDevice::Gamepad);
  vq::DeviceAudio::Of(device_).engine().AddFeed(vq::DeviceAudio::Of(device).engine(), "Music");
  InstallMotor(seats_.back(), seats() - 1);
  Relayout();
}

void WindowedRunner::RemoveSeat(vq::Device& device) {
  auto it = std::find_if(seats_.begin() + 1, seats_.end(), [&](const Seat& s) { return s.device == &device; });
  if (it == seats_.end()) return;
  vq::DeviceAudio::Of(device_).engine().RemoveFeed(vq::DeviceAudio::Of(device).engine());
  vq::Vibration::Of(device).SetMotor(nullptr);
  seats_.erase(it);
  // The seats after it moved up one: their motors follow their new places.
  for (int i = 1; i < seats(); ++i) InstallMotor(SeatOf(i), i);
  Relayout();
}

void WindowedRunner::Relayout() {
  const glm::ivec2 size = window_ ? window_->DrawableSize() : glm::ivec2(0);
  const std::vector<vq::ViewRect> rects = SplitLayout(size, seats());
  inputs_.SetViews(rects);
  views_.clear();
  for (int i = 0; i < seats(); ++i) {
    Seat& seat = SeatOf(i);
    views_.push_back(vq::SceneDrawer::View{seat.device, rects[static_cast<std::size_t>(i)]});
    vq::Device::Scope scope(*seat.device);
    vq::Screen::Of(*seat.device).SetSize(glm::vec2(rects[static_cast<std::size_t>(i)].size));
    vq::Screen::Of(*seat.device).SetSplitView(seats() > 1);
  }
}

void WindowedRunner::ApplyController(int controller, const vq::GamepadState& pad) {
  const std::optional<int> driven = inputs_.Update(controller, pad);
  // A seat this controller no longer drives (unplugged) lets go of what it held.
  for (int i = 0; i < seats(); ++i) {
    Seat& seat = SeatOf(i);
    if (seat.heldBy != controller || driven == i) continue;
    seat.gamepad.Apply(*seat.device, vq::GamepadState{});
    seat.gamepadKeys.Apply(*seat.device, vq::GamepadState{});
    seat.heldBy.reset();
  }
  if (!driven) return;
  Seat& seat = SeatOf(*driven);
  NoteController(*seat.device, pad);
  seat.gamepad.Apply(*seat.device, pad);
  seat.gamepadKeys.Apply(*seat.device, pad);
  seat.heldBy = controller;
}

void WindowedRunner::Dispatch(const vq::WindowEvent& e) {
  // Runs `fn` as game code of seat `index`'s device: scene loads wait for the frame's end.
  auto onSeat = [&](int index, auto&& fn) {
    vq::Device& device = *SeatOf(index).device;
    vq::Device::Scope scope(device);
    vq::Device::CallbackScope callbacks(device);
    fn(device);
  };
  auto everySeat = [&](auto&& fn) {
    for (int i = 0; i < seats(); ++i) onSeat(i, fn);
  };
  switch (e.type) {
    case vq::WindowEventType::PointerDown:
      if (auto to = inputs_.PointerDown(e.pointerId, e.position))
        onSeat(to->seat, [&](vq::Device& d) {
          vq::Input& input = vq::Input::Of(d);
          input.NoteUsed(PointerKind(e.pointerId));
          if (e.pointerId < 0) input.SetMousePosition(to->local);
          vq::PointerRouter::Of(d).PointerDown(e.pointerId, to->local);
        });
      break;
    case vq::WindowEventType::PointerMove:
      if (auto to = inputs_.PointerMove(e.pointerId, e.position))
        onSeat(to->seat, [&](vq::Device& d) {
          // The cursor is the mouse's alone: a finger moving is no mouse.
          if (e.pointerId < 0) {
            vq::Input::Of(d).SetMousePosition(to->local);
            vq::Input::Of(d).NoteUsed(vq::InputDevice::Mouse);
          }
          vq::PointerRouter::Of(d).PointerMove(e.pointerId, to->local);
        });
      break;
    case vq::WindowEventType::PointerUp:
      if (auto to = inputs_.PointerUp(e.pointerId, e.position))
        onSeat(to->seat, [&](vq::Device& d) { vq::PointerRouter::Of(d).PointerUp(e.pointerId, to->local); });
      break;
    case vq::WindowEventType::Scroll:
      // The wheel works the view under the mouse.
      if (auto to = inputs_.PointerMove(vq::kMouseLeftPointer, e.position))
        onSeat(to->seat, [&](vq::Device& d) { vq::PointerRouter::Of(d).Scroll(to->local, e.notches); });
      break;
    case vq::WindowEventType::KeyDown:
      onSeat(TypingSeat(), [&](vq::Device& d) {
        // A field being typed into takes the editing keys and keeps the others from the
        // game (typing a name drives nothing).
        if (vq::InputField* field = vq::InputField::Focused()) {
          const vq::Key key = vq::KeyFromScancode(e.scancode);
          if (key == vq::Key::Backspace) field->DeleteBackward();
          if (key == vq::Key::Enter || key == vq::Key::Escape || key == vq::Key::Tab) field->DeactivateInputField();
          return;
        }
        vq::Input& input = vq::Input::Of(d);
        input.NoteUsed(vq::InputDevice::Keyboard);
        if (!e.repeat) input.SetKey(vq::KeyFromScancode(e.scancode), true);
      });
      break;
    case vq::WindowEventType::TextInput:
      onSeat(TypingSeat(), [&](vq::Device&) {
        if (vq::InputField* field = vq::InputField::Focused()) field->InsertText(e.text);
      });
      break;
    case vq::WindowEventType::KeyUp:
      onSeat(SeatInputs::kKeyboardSeat,
             [&](vq::Device& d) { vq::Input::Of(d).SetKey(vq::KeyFromScancode(e.scancode), false); });
      break;
    case vq::WindowEventType::Background:
      everySeat([](vq::Device& d) {
        vq::PointerRouter::Of(d).CancelAll();
        vq::Input::Of(d).ReleaseAllKeys();
        d.SetApplicationPaused(true);
      });
      break;
    case vq::WindowEventType::Foreground:
      everySeat([](vq::Device& d) { d.SetApplicationPaused(false); });
      break;
    case vq::WindowEventType::Resized:
      Relayout();
      break;
    case vq::WindowEventType::Quit:
      break;
  }
}

int WindowedRunner::TypingSeat() {
  // The keyboard is the first seat's, but a text field focused on another seat's view
  // (a touch on it) takes the typing while the first seat has none.
  for (int i = 0; i < seats(); ++i) {
    vq::Device::Scope scope(*SeatOf(i).device);
    if (vq::InputField::Focused()) return i;
  }
  return SeatInputs::kKeyboardSeat;
}

void WindowedRunner::PumpEvents() {
  for (const vq::WindowEvent& e : window_->PollEvents()) Dispatch(e);
  vq::GameControllers& pads = window_->controllers();
  if (seats() == 1) {
    // One seat: the controller plugged in last drives it (LocalGamepad), and one pulled
    // out hands the sticks back to touch and the keyboard.
    Seat& seat = SeatOf(0);
    const vq::GamepadState& pad = localPad_.Update(pads);
    NoteController(*seat.device, pad);
    seat.gamepad.Apply(*seat.device, pad);
    seat.gamepadKeys.Apply(*seat.device, pad);
    seat.heldBy = localPad_.id();
    return;
  }
  // A split screen: each controller drives the seat it claimed with a press (SeatInputs).
  for (const vq::GamepadId id : pads.removed()) ApplyController(id, vq::GamepadState{});
  for (const vq::GamepadId id : pads.connected()) ApplyController(id, pads.State(id));
}

void WindowedRunner::StepAndDraw(float dt) {
  const auto simStart = Clock::now();
  for (Seat& seat : seats_) seat.device->Step(dt);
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
  if (seats() == 1) {
    drawer_->Draw(device_, window_->DrawableSize());
    return;
  }
  // Each view says how its seat is played, in its player's language (made again
  // only when that changes).
  for (int i = 0; i < seats(); ++i) {
    Seat& seat = SeatOf(i);
    const SeatInputs::Source source = inputs_.SourceOf(i);
    // Until the seat's translations are in (its game scene loads them), it has no text.
    if (seat.captioned == source && !seat.label.empty()) continue;
    seat.captioned = source;
    vq::Device::Scope scope(*seat.device);
    seat.label = SeatCaption(source);
  }
  drawer_->DrawViews(
      views_, window_->DrawableSize(), kViewBorderColour, [this](std::size_t view, vq::Canvas2D& canvas) {
        captionRun_[0].text = seats_[view].label;
        const glm::vec2 size = glm::vec2(views_[view].rect.size);
        // Under the bars at the top left of the view's heads-up display (its
        // canvas scales as the view's area), on a dark strip so it reads
        // over a bright wall too.
        const float scale = std::sqrt(size.x * size.y / (1280.0f * 720.0f));
        const glm::vec2 text = renderer_->MeasureText(captionRun_, kSeatCaptionPixels);
        const glm::vec2 at{kSeatCaptionCorner.x * scale + kSeatCaptionPadding.x,
                           size.y - kSeatCaptionCorner.y * scale - kSeatCaptionPadding.y - text.y};
        canvas.DrawRect(at - kSeatCaptionPadding, text + 2.0f * kSeatCaptionPadding, kSeatCaptionBackColour);
        canvas.DrawText(captionRun_, at, text, kSeatCaptionPixels, vq::TextAlign::Left, vq::TextVerticalAlign::Top);
      });
  if (seats() == 3) DrawMatchPanel();
}

void WindowedRunner::DrawMatchPanel() {
  const vq::ViewRect rect = SplitLayout(window_->DrawableSize(), kMaxSeats).back();
  vq::Device::Scope scope(device_);  // the first seat hosts: its copy of the match decides
  std::size_t used = 0;
  auto add = [&](const std::string& text, const glm::vec4& colour) {
    if (used == panelRuns_.size()) panelRuns_.emplace_back();
    panelRuns_[used].text = text;
    panelRuns_[used].colour = colour;
    ++used;
  };
  if (const GameState* state = GameState::Instance().get()) {
    add(LanguageManager::Translate("menu_round") + " ", kPanelTextColour);
    add(std::to_string(state->waves.value()) + "\n", kPanelNumberColour);
    add(LanguageManager::Translate("hud_enemies") + ":", kPanelTextColour);
    add(std::to_string(state->enemies.value()) + "\n\n", kPanelNumberColour);
  }
  if (const PlayerList* roster = PlayerList::Instance().get()) {
    add(LanguageManager::Translate("menu_kills") + "\n", kPanelTextColour);
    for (const vq::Ref<Player>& entry : roster->players) {
      const Player* player = entry.get();
      if (!player) continue;
      const PlayerName* name = player->gameObject().GetComponent<PlayerName>();
      const PlayerStats* stats = player->gameObject().GetComponent<PlayerStats>();
      const Health* health = player->health.get();
      const bool down = health && health->isDead.value();
      add((name ? name->DisplayName() : std::string(PlayerName::kDefaultName)) + "  ",
          down ? kPanelDownColour : kPanelTextColour);
      add(std::to_string(stats ? stats->kills.value() : 0), kPanelNumberColour);
      add(down ? "  " + LanguageManager::Translate("game_revive") + "\n" : std::string("\n"), kPanelDownColour);
    }
  }
  vq::Canvas2D& canvas = renderer_->Canvas();
  const glm::vec2 size(rect.size);
  canvas.DrawRect({0.0f, 0.0f}, size, kPanelColour);
  const int pixels = std::max(8, static_cast<int>(kPanelFontShare * size.y));
  canvas.DrawText(std::span<const vq::TextRun>(panelRuns_.data(), used), {0.0f, 0.0f}, size, pixels,
                  vq::TextAlign::Centre, vq::TextVerticalAlign::Middle);
  renderer_->RenderView(vq::CameraProjection{}, rect);
}

vq::Image WindowedRunner::Capture() const { return vq::Screenshot::Capture(window_->DrawableSize()); }

void WindowedRunner::Present() { window_->SwapBuffers(); }

int WindowedRunner::Run(std::optional<double> seconds, std::optional<long> frames,
                        const std::optional<std::string>& screenshot) {
  long frame = 0;
  auto last = Clock::now();
  auto statusStart = last;
  int statusFrames = 0;
  // The window closed, a signal, or the game's own quit button.
  while (!window_->QuitRequested() && !StopFlag::Requested() && !vq::ApplicationQuit::Of(device_).requested()) {
    if (frames && frame >= *frames) break;
    if (seconds && device_.clock().unscaledTime() >= *seconds) break;
    PumpEvents();
    const auto now = Clock::now();
    const float dt = static_cast<float>(Seconds(now - last));
    last = now;
    StepAndDraw(frames ? 1.0f / 60.0f : dt);
    ++frame;
    if (screenshot && frames && frame == *frames) {
      if (vq::Screenshot::SavePng(Capture(), *screenshot)) {
        // What the picture shows, for the script that asked for it.
        std::string shown;
        {
          vq::Device::Scope scope(device_);
          for (auto& part : parts_) {
            std::string extra = part();
            if (!extra.empty()) shown += " " + extra;
          }
        }
        std::printf("velquor: wrote %s (frame %ld:%s)\n", screenshot->c_str(), frame, shown.c_str());
      } else
        std::fprintf(stderr, "velquor: could not write %s\n", screenshot->c_str());
    }
    Present();
    std::this_thread::sleep_until(pacer_.FramePresented(Clock::now()));
    ++statusFrames;
    const auto end = Clock::now();
    if (Seconds(end - statusStart) >= 1.0) {
      const double span = Seconds(end - statusStart);
      std::string line =
          fmt::format("fps={:.0f} sim={:.2f}ms draw={:.2f}ms frame_ms={:.2f} objects={} pads={} seats={}",
                      statusFrames / span, 1000.0 * simTime_ / statusFrames, 1000.0 * drawTime_ / statusFrames,
                      frameTimes_.TakeMedian(), device_.objectCount(), window_->controllers().count(), seats());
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
