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

}  // namespace vqtest
