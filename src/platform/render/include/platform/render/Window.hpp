#pragma once
// A desktop window with an OpenGL 3.3 core context (SDL2), vsync on. Create() returns
// null with a reason when no display or no suitable GL is available, so headless
// runs can fall back cleanly. F11 toggles borderless fullscreen; closing the window
// sets the quit flag.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/WindowEvent.hpp"

struct SDL_Window;
struct _SDL_GameController;

namespace vq {

struct WindowConfig {
  std::string title = "Velquor";
  int width = 1280;
  int height = 720;
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;  // tests may render without showing the window
  // SDL falls back to an invisible off-screen surface when there is no display;
  // by default that counts as "no display" so a windowed run fails clearly.
  bool allowOffscreen = false;
};

class Window {
 public:
  static std::unique_ptr<Window> Create(const WindowConfig& config, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Drains SDL's queue; the returned list stays valid until the next call.
  const std::vector<WindowEvent>& PollEvents();
  void SwapBuffers();

  bool QuitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }
  void ToggleFullscreen();
  bool IsFullscreen() const { return fullscreen_; }

  // Whether the driver took the request to swap once per display refresh. Some
  // drivers accept it and still swap at once; the runner finds that out by timing.
  bool VsyncAccepted() const { return vsyncAccepted_; }
  // The refresh rate of the display the window is on, in hertz; 0 when unknown.
  int RefreshRate() const;

  // Size of the drawable area in pixels (what the renderer's viewport should be).
  glm::ivec2 DrawableSize() const;
  const GamepadState& Gamepad() const { return gamepad_; }
  // Rumbles the connected game controller at `strength` (0 to 1) for `milliseconds`;
  // false when no controller is connected or it cannot rumble.
  bool Rumble(float strength, int milliseconds);

 private:
  Window() = default;
  void OpenFirstController();
  void CloseController();
  void ReadController();
  glm::vec2 MouseToPixels(int x, int y) const;

  SDL_Window* window_ = nullptr;
  void* glContext_ = nullptr;
  _SDL_GameController* controller_ = nullptr;
  bool controllerSubsystem_ = false;
  bool quitRequested_ = false;
  bool fullscreen_ = false;
  bool vsyncAccepted_ = false;
  std::vector<WindowEvent> events_;
  GamepadState gamepad_;
};

}  // namespace vq
