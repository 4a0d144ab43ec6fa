#pragma once
// A windowed runner stepped beside its testbed as the game's loop steps it: the
// in-memory network moves on, the window's events are read, the devices step and draw,
// and the frame is shown (or read back first). SDL events for the window go through
// PushToWindow, which addresses them to the window the test opened.
#include <SDL2/SDL.h>

#include "WindowedRunner.hpp"
#include "platform/render/Screenshot.hpp"
#include "support/NetTestbed.hpp"

namespace vqtest {

inline constexpr float kWindowFrame = 1.0f / 60.0f;

inline void WindowFrames(NetTestbed& bed, velquor::app::WindowedRunner& runner, int n = 1) {
  for (int i = 0; i < n; ++i) {
    bed.network().Advance(kWindowFrame);
    runner.PumpEvents();
    runner.StepAndDraw(kWindowFrame);
    runner.Present();
  }
}

// Steps and draws one frame without reading events, and reads it back before it is shown.
inline vq::Image WindowShot(NetTestbed& bed, velquor::app::WindowedRunner& runner) {
  bed.network().Advance(kWindowFrame);
  runner.StepAndDraw(kWindowFrame);
  vq::Image image = runner.Capture();
  runner.Present();
  return image;
}

inline void PushToWindow(SDL_Event e) {
  e.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  SDL_PushEvent(&e);
}

// A left-button mouse event at a point given in bottom-left pixels (SDL counts from the
// top-left) of a window `height` pixels high.
inline void PushMouse(Uint32 type, glm::vec2 bottomLeft, int height) {
  SDL_Event e{};
  e.type = type;
  const int x = static_cast<int>(bottomLeft.x);
  const int y = height - 1 - static_cast<int>(bottomLeft.y);
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  }
  e.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());  // the motion's too: same place
  SDL_PushEvent(&e);
}

}  // namespace vqtest
