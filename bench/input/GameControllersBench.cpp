// Reading the game controllers once a frame, with 1 and 4 virtual controllers plugged
// in (SDL treats them as real ones). Prints GameControllers::Read() per frame beside
// the raw SDL calls for the same sticks, trigger and buttons, measured in the same run.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/render/GameControllers.hpp"
#include "support/VirtualGamepad.hpp"
#include "BenchHelp.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 20'000;
constexpr int kRuns = 7;

// Takes its own copy, so sorting leaves the caller's run order alone. It needs at least one value;
// with the 7 runs here it returns index 3, the fourth smallest.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Spreads one timed loop over its frames: a loop of 1 ms comes out as 50 ns a frame.
double NanosPerFrame(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count() / kFrames; }

// What Read() asks SDL for, without the bookkeeping around it.
float RawReads(const std::vector<SDL_GameController*>& handles) {
  // Summing every result and returning it keeps the optimiser from dropping reads whose values
  // nobody needs.
  float sink = 0.0f;
  for (SDL_GameController* c : handles) {
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
      sink += static_cast<float>(SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(a)));
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      sink += SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b));
    sink += SDL_GameControllerGetAttached(c) == SDL_TRUE ? 1.0f : 0.0f;
  }
  return sink;
}

void Measure(int padCount) {
  vq::GameControllers controllers;
  std::vector<std::unique_ptr<vqtest::VirtualGamepad>> pads;
  for (int i = 0; i < padCount; ++i) pads.push_back(std::make_unique<vqtest::VirtualGamepad>("Bench pad"));
  // Plugging in the pads queues SDL events; they must reach `controllers` before `connected()` is
  // asked for the ids below.
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) controllers.HandleEvent(event);
  controllers.Read();
  std::vector<SDL_GameController*> handles;
  // This looks up controllers that are already open and opens none, so the handles are borrowed
  // and are not closed here.
  for (vq::GamepadId id : controllers.connected()) handles.push_back(SDL_GameControllerFromInstanceID(id));

  std::vector<double> read, raw;
  float sink = 0.0f;
  // Both loops are timed back to back in each run, so a change in machine speed tends to touch
  // both figures.
  for (int run = 0; run < kRuns; ++run) {
    const auto t0 = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
      controllers.Read();
      // `front()` needs at least one connected controller.
      sink += controllers.State(controllers.connected().front()).leftStick.x;
    }
    const auto t1 = Clock::now();
    for (int f = 0; f < kFrames; ++f) sink += RawReads(handles);
    const auto t2 = Clock::now();
    read.push_back(NanosPerFrame(t1 - t0));
    raw.push_back(NanosPerFrame(t2 - t1));
  }
  std::printf("%d controller%s, median of %d runs of %d frames:\n", padCount, padCount == 1 ? "" : "s", kRuns, kFrames);
  std::printf("  GameControllers::Read  %8.1f ns/frame\n", Median(read));
  // The ratio divides the two medians: 300 ns against 200 ns prints 1.50.
  std::printf("  raw SDL reads          %8.1f ns/frame  (ratio %.2f)\n", Median(raw), Median(read) / Median(raw));
  // Testing the sum makes it count as used, so the timed loops stay.
  if (sink == 12345.0f) std::printf("(sink)\n");
}

}  // namespace

// What --help prints.
constexpr const char* kHelp =
    "usage: bench_controllers\n"
    "Reads 1 and 4 virtual game controllers once a frame and prints GameControllers::Read()\n"
    "per frame beside the raw SDL calls for the same sticks, trigger and buttons.\n";

int main(int argc, char** argv) {
  if (vqbench::AnswersHelp(argc, argv, kHelp)) return 0;
  // A machine without joystick support ends with status 0, so it does not count as a failure.
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    std::printf("no joystick support: %s\n", SDL_GetError());
    return 0;
  }
  if (vqtest::VirtualGamepad::OthersPresent()) std::printf("(a real joystick is plugged in: its reads count too)\n");
  Measure(1);
  Measure(4);
  // Both calls have returned, so their pads and controllers are destroyed before SDL's joystick
  // support closes.
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  return 0;
}
