// velquor: the game's program. Without a display (or with --headless) it steps the
// game on a fixed frame time and prints a status line per second.
#include <cstdio>

#include "app/AppOptions.hpp"
#include "app/HeadlessRunner.hpp"
#include "app/NetworkCommandLine.hpp"
#include "platform/runtime/Device.hpp"

int main(int argc, char** argv) {
  using namespace velquor::app;
  AppOptions options = ParseCommandLine(argc, argv);
  if (options.showHelp) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (!options.errors.empty()) {
    for (const auto& e : options.errors) std::fprintf(stderr, "velquor: %s\n", e.c_str());
    std::fputs(UsageText().c_str(), stderr);
    return 2;
  }
  HeadlessRunner::InstallSignalHandlers();
  if (WantsNetworkSession(options)) return RunNetworkSession(options);
  if (!options.headless) std::puts("velquor: no game window yet; running the headless runner.");

  vq::Device device("local", options.seed);
  vq::Device::Scope scope(device);
  device.scenes().Register("Game", [](vq::Device&) {});
  device.scenes().Load("Game");
  HeadlessRunner runner(device, options.frameTime);
  runner.AddStatus([&] { return "scene=" + device.scenes().activeSceneName(); });
  const bool bounded = options.seconds || options.frames;
  return runner.Run(bounded ? options.seconds : std::optional<double>(10.0), options.frames);
}
