/*
 * Opens an SDL window with an OpenGL 3.3 core context and turns SDL's input into the program's own
 * events. Create builds everything in order and hands over a window only when all of it worked.
 * PollEvents is meant to run once a frame: it drains SDL's queue, converts positions to drawable
 * pixels with a bottom-left origin, and finally reads the controllers. Mouse, touch and wheel
 * share that coordinate system, while controller plugging goes to GameControllers and stays out of
 * the event list.
 */
#include "platform/render/Window.hpp"

#include "SystemLibraryPins.hpp"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

#include <cstdio>

namespace vq {
namespace {

// Buttons other than right and middle, such as the side buttons, count as the left one.
std::int64_t MousePointerId(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_RIGHT:
      return kMouseRightPointer;
    case SDL_BUTTON_MIDDLE:
      return kMouseMiddlePointer;
    default:
      return kMouseLeftPointer;
  }
}

}  // namespace

// On failure the result is null and error holds the reason. Once the Window object exists, an
// early return lets its destructor undo whatever was built so far.
std::unique_ptr<Window> Window::Create(const WindowConfig& config, std::string& error) {
  PinSystemGraphicsLibraries();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // The name is copied so that the error text below doesn't depend on SDL's string after the
  // subsystem has been shut down.
  const std::string driverName = driver != nullptr ? driver : "";
  if (!config.allowOffscreen && (driverName == "offscreen" || driverName == "dummy")) {
    // No Window exists yet to do this in its destructor.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "no display (only the " + driverName + " video driver is available)";
    return nullptr;
  }
  std::unique_ptr<Window> result(new Window());
  result->controllers_ = std::make_unique<GameControllers>();
  // Touch already arrives as finger events; the mouse copies would double every tap.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");

  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  result->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                     config.height, flags);
  if (result->window_ == nullptr) {
    error = std::string("cannot create window: ") + SDL_GetError();
    return nullptr;
  }
  result->glContext_ = SDL_GL_CreateContext(result->window_);
  if (result->glContext_ == nullptr) {
    error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  // epoxy packs the version as major times ten plus minor, so 3.3 reads as 33 and 4.6 as 46. The
  // call needs a current context, which SDL_GL_CreateContext has just provided.
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is not available (got " + std::to_string(epoxy_gl_version()) + ")";
    return nullptr;
  }
  // Lack of vsync is logged but doesn't stop creation. Without config.vsync the driver's default
  // interval is left alone.
  if (config.vsync && SDL_GL_SetSwapInterval(1) != 0) {
    spdlog::info("vsync unavailable: {}", SDL_GetError());
  }
  // The interval is read back, so the flag records what is in force and not just what was asked
  // for.
  result->vsyncAccepted_ = config.vsync && SDL_GL_GetSwapInterval() == 1;
  spdlog::info("OpenGL {} on {} (video driver {})", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)), SDL_GetCurrentVideoDriver());
  result->events_.reserve(64);
  return result;
}

// Returns 0 when the rate is unknown, so callers must not divide by it unchecked.
int Window::RefreshRate() const {
  SDL_DisplayMode mode;
  if (window_ == nullptr || SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

// The context goes before its window and the video subsystem last. The null checks cover a window
// that Create gave up on halfway. Objects that free GL resources, such as ShadowMap, have to be
// destroyed before this runs.
Window::~Window() {
  controllers_.reset();
  if (glContext_ != nullptr) SDL_GL_DeleteContext(glContext_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// On a high-DPI display this can be larger than the window size SDL reports in points.
glm::ivec2 Window::DrawableSize() const {
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(window_, &width, &height);
  return {width, height};
}

glm::vec2 Window::MouseToPixels(int x, int y) const {
  // SDL reports mouse positions in window points, top-left origin; the game wants
  // drawable pixels with a bottom-left origin.
  int windowWidth = 1;
  int windowHeight = 1;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  const glm::ivec2 drawable = DrawableSize();
  const float scaleX = windowWidth > 0 ? static_cast<float>(drawable.x) / static_cast<float>(windowWidth) : 1.0f;
  const float scaleY = windowHeight > 0 ? static_cast<float>(drawable.y) / static_cast<float>(windowHeight) : 1.0f;
  // For an 800x600 window with a 1600x1200 drawable, the mouse at (400, 0) becomes (800, 1199).
  // The extra 1 puts the top of the window on the last pixel row instead of one past it.
  return {static_cast<float>(x) * scaleX, static_cast<float>(drawable.y) - 1.0f - static_cast<float>(y) * scaleY};
}

void Window::ToggleFullscreen() {
  // The flag is flipped first because the call below uses the new value, and flipped back on
  // failure so that the next toggle tries the same change again.
  fullscreen_ = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    spdlog::warn("fullscreen toggle failed: {}", SDL_GetError());
    fullscreen_ = !fullscreen_;
  }
}

// The returned list is reused: the next call clears it, so callers must copy whatever they want to
// keep.
const std::vector<WindowEvent>& Window::PollEvents() {
  events_.clear();
  SDL_Event sdlEvent;
  while (SDL_PollEvent(&sdlEvent) != 0) {
    WindowEvent event;
    switch (sdlEvent.type) {
      case SDL_QUIT:
        quitRequested_ = true;
        event.type = WindowEventType::Quit;
        events_.push_back(event);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        event.type = WindowEventType::Background;
        events_.push_back(event);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        event.type = WindowEventType::Foreground;
        events_.push_back(event);
        break;
      case SDL_WINDOWEVENT:
        // Losing focus is reported just like an app going into the background, so a listener can't
        // tell the two apart.
        if (sdlEvent.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          event.type = WindowEventType::Background;
          events_.push_back(event);
        } else if (sdlEvent.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          event.type = WindowEventType::Foreground;
          events_.push_back(event);
        } else if (sdlEvent.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          event.type = WindowEventType::Resized;
          // The event's own size is in window points, so the pixel size is queried instead.
          event.size = DrawableSize();
          events_.push_back(event);
        } else if (sdlEvent.window.event == SDL_WINDOWEVENT_CLOSE) {
          // SDL also sends SDL_QUIT when the last window closes, so one close can put two Quit
          // events in the list.
          quitRequested_ = true;
          event.type = WindowEventType::Quit;
          events_.push_back(event);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        event.type = sdlEvent.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
        event.scancode = static_cast<int>(sdlEvent.key.keysym.scancode);
        event.repeat = sdlEvent.key.repeat != 0;
        // Key repeats are skipped, or holding F11 would keep flipping the mode. The key event is
        // still passed on.
        if (sdlEvent.type == SDL_KEYDOWN && !event.repeat && sdlEvent.key.keysym.scancode == SDL_SCANCODE_F11) {
          ToggleFullscreen();
        }
        events_.push_back(event);
        break;
      case SDL_TEXTINPUT:
        event.type = WindowEventType::TextInput;
        // Text longer than the buffer is cut, and the result stays null-terminated.
        std::snprintf(event.text, sizeof event.text, "%s", sdlEvent.text.text);
        events_.push_back(event);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Mouse events made from touches are dropped here too, in case any arrive despite the hint
        // set in Create.
        if (sdlEvent.button.which == SDL_TOUCH_MOUSEID) break;
        event.type = sdlEvent.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::PointerDown : WindowEventType::PointerUp;
        event.pointerId = MousePointerId(sdlEvent.button.button);
        event.position = MouseToPixels(sdlEvent.button.x, sdlEvent.button.y);
        events_.push_back(event);
        break;
      case SDL_MOUSEMOTION:
        if (sdlEvent.motion.which == SDL_TOUCH_MOUSEID) break;
        event.type = WindowEventType::PointerMove;
        // Motion carries the left pointer's id whichever button is held, so a right or middle drag
        // produces no moves under its own id.
        event.pointerId = kMouseLeftPointer;
        event.position = MouseToPixels(sdlEvent.motion.x, sdlEvent.motion.y);
        events_.push_back(event);
        break;
      case SDL_MOUSEWHEEL: {
        if (sdlEvent.wheel.which == SDL_TOUCH_MOUSEID) break;
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        event.type = WindowEventType::Scroll;
        event.position = MouseToPixels(x, y);
        const float notches = sdlEvent.wheel.preciseY;
        // SDL reverses the sign when the system uses flipped scrolling; negating it gives both
        // settings the same meaning.
        event.notches = sdlEvent.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches;
        events_.push_back(event);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        // Finger positions are 0..1 across the window, top-left origin.
        const glm::ivec2 drawable = DrawableSize();
        event.type = sdlEvent.type == SDL_FINGERDOWN ? WindowEventType::PointerDown
                     : sdlEvent.type == SDL_FINGERUP ? WindowEventType::PointerUp
                                                     : WindowEventType::PointerMove;
        event.pointerId = static_cast<std::int64_t>(sdlEvent.tfinger.fingerId);
        if (event.pointerId < 0) event.pointerId = -event.pointerId;  // keep negatives for the mouse
        // On a 1600x1200 drawable, a touch at (0.25, 0.25) lands at (400, 900).
        event.position = {sdlEvent.tfinger.x * static_cast<float>(drawable.x),
                          (1.0f - sdlEvent.tfinger.y) * static_cast<float>(drawable.y)};
        events_.push_back(event);
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERDEVICEREMAPPED:
        controllers_->HandleEvent(sdlEvent);
        break;
      default:
        break;
    }
  }
  // Reading after the queue is empty lets controllers plugged in or pulled out this frame be taken
  // into account.
  controllers_->Read();
  return events_;
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(window_); }

}  // namespace vq
