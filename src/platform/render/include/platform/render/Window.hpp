#pragma once
// A desktop window with an OpenGL 3.3 core context (SDL2), vsync on. Create() returns
// null with a reason when no display or no suitable GL is available, so headless
// runs can fall back cleanly. F11 toggles borderless fullscreen; closing the window
// sets the quit flag.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/GameControllers.hpp"
#include "platform/render/WindowEvent.hpp"

struct SDL_Window;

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
  void ToggleFullscreen();

  // Whether the driver took the request to swap once per display refresh. Some
  // drivers accept it and still swap at once; the runner finds that out by timing.
  bool VsyncAccepted() const { return vsyncAccepted_; }
  // The refresh rate of the display the window is on, in hertz; 0 when unknown.
  int RefreshRate() const;

  // Size of the drawable area in pixels (what the renderer's viewport should be).
  glm::ivec2 DrawableSize() const;
  // Every game controller connected; PollEvents() keeps it up to date.
  GameControllers& controllers() { return *controllers_; }

 private:
  Window() = default;
  glm::vec2 MouseToPixels(int x, int y) const;

  SDL_Window* window_ = nullptr;
  void* glContext_ = nullptr;
  std::unique_ptr<GameControllers> controllers_;
  bool quitRequested_ = false;
  bool fullscreen_ = false;
  bool vsyncAccepted_ = false;
  std::vector<WindowEvent> events_;
};

}  // namespace vq
