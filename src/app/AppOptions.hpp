#pragma once
// Command-line flags of the velquor program.
#include <optional>
#include <string>
#include <vector>

namespace velquor::app {

struct AppOptions {
  bool headless = false;
  std::optional<double> seconds;           // stop after this much game time
  std::optional<long> frames;              // stop after this many frames
  std::optional<int> rounds;               // --rounds N: a headless run stops after N rounds
  float frameTime = 1.0f / 60.0f;          // headless frame length
  std::optional<int> hostPlayers;          // --host N
  std::optional<std::string> joinAddress;  // --join ADDRESS[:PORT]
  std::optional<std::string> drive;        // --drive X,Y
  std::optional<std::string> aim;          // --aim X,Y: hold the aiming stick
  bool fire = false;                       // --fire: keep the fire flag up
  int bots = 0;                            // --bots K: K bot clients in this process fill empty slots
  bool bot = false;                        // --bot: a bot holds the sticks (app/BotDriver)
  int local = 1;                           // --local K: K seats split this window (app/LocalSeats)
  std::optional<std::string> language;     // --language es
  std::optional<std::string> screenshot;   // --screenshot FILE
  std::optional<std::string> click;        // --click NAME[,NAME...]: click these controls in turn
  int windowWidth = 1280;                  // --window WxH
  int windowHeight = 720;
  std::optional<std::string> dataDir;         // --data-dir DIR (preferences)
  std::optional<std::string> cloudDir;        // --cloud-dir DIR (saved-game slots)
  bool cloudSignIn = false;                   // --cloud-sign-in: sign in to the cloud at start
  std::string assetsDir;                      // --assets DIR
  int port = 7777;                            // --port P
  bool find = false;                          // --find: list the games on the LAN and end
  std::vector<std::string> discoveryTargets;  // --discovery-target ADDR (repeatable)
  std::optional<int> discoveryPort;           // --discovery-port P
  std::optional<std::string> probeAddress;    // --probe-address ADDR
  unsigned seed = 1;                          // --seed S
  bool showHelp = false;
  bool showVersion = false;
  std::vector<std::string> errors;
};

AppOptions ParseCommandLine(int argc, char** argv);
std::string UsageText();

}  // namespace velquor::app
