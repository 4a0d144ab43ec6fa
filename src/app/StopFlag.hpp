#pragma once
// The run's one stop flag: SIGINT and SIGTERM set it, and so does the game when the run
// is over (the host ended the match, the rounds asked for are played). The windowed and
// headless runners and the LAN search end at their next frame once it is set.
namespace velquor::app {

class StopFlag {
 public:
  static void Request();
  static bool Requested();
  // SIGINT and SIGTERM request a stop instead of ending the process at once.
  static void InstallSignalHandlers();
};

}  // namespace velquor::app
