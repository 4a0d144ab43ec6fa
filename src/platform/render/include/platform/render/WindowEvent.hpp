#pragma once
// Plain events that Window::PollEvents turns SDL's events into, so the input and
// app layers never see SDL types. Positions are pixels, bottom-left origin.
#include <cstdint>
#include <glm/glm.hpp>

namespace vq {

enum class WindowEventType {
  PointerDown,
  PointerMove,
  PointerUp,
  Scroll,  // the mouse wheel, over `position`
  KeyDown,
  KeyUp,
  TextInput,   // typed text (UTF-8), for the focused text field
  Background,  // the app lost focus (or the OS sent it to the background)
  Foreground,  // it came back
  Resized,
  Quit,
};

// Mouse pointers use negative ids (-1 left, -2 right, -3 middle, as button order);
// touches use their finger id (zero or positive).
inline constexpr std::int64_t kMouseLeftPointer = -1;
inline constexpr std::int64_t kMouseRightPointer = -2;
inline constexpr std::int64_t kMouseMiddlePointer = -3;

struct WindowEvent {
  WindowEventType type = WindowEventType::Quit;
  std::int64_t pointerId = 0;  // pointer events
  glm::vec2 position{0.0f};    // pointer events, pixels, bottom-left origin
  float notches = 0.0f;        // Scroll: wheel notches, positive away from the player
  int scancode = 0;            // key events: SDL_Scancode value
  bool repeat = false;         // key events: auto-repeat
  glm::ivec2 size{0};          // Resized: new drawable size in pixels
  char text[32] = {};          // TextInput: UTF-8, zero-terminated
};

// Game controller axes, each in -1..1 (sticks; y up is positive) or 0..1 (trigger).
struct GamepadState {
  bool connected = false;
  glm::vec2 leftStick{0.0f};
  glm::vec2 rightStick{0.0f};
  float rightTrigger = 0.0f;
  // Buttons held: A (south), B (east), Start and the D-pad.
  bool a = false;
  bool b = false;
  bool start = false;
  bool dpadUp = false;
  bool dpadDown = false;
  bool dpadLeft = false;
  bool dpadRight = false;
};

}  // namespace vq
