// velquor: the game's program. It opens a window on the game scene (a single-player
// match unless --host or --join says otherwise); with --headless, or when no display
// is available, it steps the game without one and prints a status line per second.
#include <cstdio>

#include "AppOptions.hpp"
#include "GameFinder.hpp"
#include "GameSession.hpp"
#include "StopFlag.hpp"
#include "platform/device/ApplicationInfo.hpp"

int main(int argc, char** argv) {
  using namespace velquor::app;
  AppOptions options = ParseCommandLine(argc, argv);
  if (options.showHelp) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (options.showVersion) {
    std::printf("velquor %.*s (%.*s)\n", static_cast<int>(vq::ApplicationInfo::Version().size()),
                vq::ApplicationInfo::Version().data(), static_cast<int>(vq::ApplicationInfo::Platform().size()),
                vq::ApplicationInfo::Platform().data());
    return 0;
  }
  if (!options.errors.empty()) {
    for (const auto& e : options.errors) std::fprintf(stderr, "velquor: %s\n", e.c_str());
    std::fputs(UsageText().c_str(), stderr);
    return 2;
  }
  StopFlag::InstallSignalHandlers();
  if (options.find) return RunFind(options);
  return RunGame(options);
}
