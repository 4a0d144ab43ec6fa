/*
 * Turns the program's arguments into an AppOptions record and holds the text that lists the flags.
 * A loop over the words fills the fields, converting numbers through ParseNumber; a run of checks
 * then tests ranges and flags that clash. Both stages add a sentence to the record's errors and
 * carry on, so one run can report several problems. The fields are fit for use only when errors is
 * empty, since a rejected value may still sit in its field.
 */
#include "AppOptions.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace velquor::app {

namespace {
// Succeeds only when the whole text is one number. On failure out may already be changed: "12x"
// read as an integer returns false but leaves 12 there, so a caller that must keep its old value
// passes a temporary.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
    char* end = nullptr;
    // strtod reads up to a NUL, which a string_view need not have, hence the copy.
    std::string copy(text);
    out = static_cast<T>(std::strtod(copy.c_str(), &end));
    // Empty text has to be ruled out separately: strtod converts nothing and end then points at
    // the terminating NUL, as after a full read.
    return end && *end == '\0' && !copy.empty();
  } else {
    // from_chars takes no leading space or plus sign, and a value too large for T comes back as an
    // error.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
  }
}
}  // namespace

// The ranges and defaults are written out by hand here, so a limit changed in ParseCommandLine
// must be changed in this text too.
std::string UsageText() {
  // Every flag on a line of its own, as the README's table lists them (a test holds
  // the two to the same flags).
  return "usage: velquor [FLAG...]          a window: the menu, or a match with --host, --join or --local\n"
         "       velquor --headless [FLAG...]  a match without a window\n"
         "       velquor --find [--seconds S] [--discovery-target ADDR]... [--discovery-port P]\n"
         "\n"
         "a match:\n"
         "  --host N                 host a match for N players (1: single player; 2 to 4: others join)\n"
         "  --join ADDRESS[:PORT]    join a match (velquor://host:port works too; default port 7777)\n"
         "  --port P                 the game port to host on or join\n"
         "  --local K                K players on this screen (2 to 4): the window splits\n"
         "  --bots K                 a host fills K empty slots (1 to 3) with bots\n"
         "  --bot                    a bot plays the local vehicle\n"
         "  --drive X,Y              hold the driving stick at (X, Y)\n"
         "  --aim X,Y | nearest      hold the aiming stick, or aim at the nearest enemy\n"
         "  --fire                   keep the fire flag up\n"
         "  --seed S                 the seed of the game's random draws and of the bots\n"
         "running:\n"
         "  --headless               no window: real time, a status line per second\n"
         "  --seconds S, --frames N  stop after S seconds or N frames\n"
         "  --rounds N               stop after N rounds of a match (not with the menu)\n"
         "  --frame-time T           headless: the game time of a frame in seconds (default 1/60)\n"
         "  --screenshot FILE        with --frames N: write the last frame as a PNG (needs a window)\n"
         "  --click NAME[,NAME...]   click these controls in turn, each once it can be clicked\n"
         "  --window WxH             the window's size in pixels (default 1280x720)\n"
         "data:\n"
         "  --language CODE          play in this language (es: Spanish; default: the system's)\n"
         "  --data-dir DIR           keep the preferences there\n"
         "  --assets DIR             read the tables (translations, difficulty) from there\n"
         "  --cloud-dir DIR          keep the cloud's saved games there\n"
         "  --cloud-sign-in          sign in to the cloud at start\n"
         "the LAN:\n"
         "  --find                   search for games and print one line each; exits 1 when none is found\n"
         "  --discovery-target ADDR  search at ADDR instead of the broadcast addresses (repeatable)\n"
         "  --discovery-port P       the discovery port to search or answer on (default 47777)\n"
         "  --probe-address ADDR     the address the internet probe pings (default 1.1.1.1)\n"
         "  --version                print the version and end\n"
         "  --help                   print this and end\n";
}

// Flags that only ask for something, such as --help, are just recorded; acting on them is left to
// the caller. Checks between flags wait until the loop is over, so the order of the flags does not
// matter.
AppOptions ParseCommandLine(int argc, char** argv) {
  AppOptions o;
  // Joined by the compiler, so the macro must be a string literal. --assets replaces the whole
  // path.
  o.assetsDir = VELQUOR_SOURCE_DIR "/assets";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view flag) -> std::optional<std::string_view> {
      if (i + 1 >= argc) {
        o.errors.push_back(std::string(flag) + " needs a value");
        return std::nullopt;
      }
      // Moving i on keeps the loop from reading the value as a flag. The next word is taken
      // whatever it looks like, which lets "--drive -1,0" through.
      return std::string_view(argv[++i]);
    };
    // Splits at the first x: "1280x720" gives "1280" and "720", while "1x2x3" fails because "2x3"
    // is not a number. The width may already be stored when the height fails.
    auto windowSize = [&](std::string_view text) {
      const auto x = text.find('x');
      if (x == std::string_view::npos || !ParseNumber(text.substr(0, x), o.windowWidth) ||
          !ParseNumber(text.substr(x + 1), o.windowHeight))
        o.errors.push_back("--window takes WIDTHxHEIGHT in pixels, for example 1280x720");
    };
    // One line per flag: the flags read as the table they are.
    // clang-format off
    auto number = [&](std::string_view flag, auto& target) {
      // Parsing into a temporary keeps the target's default when the text is bad.
      if (auto v = value(flag)) {
        std::remove_reference_t<decltype(target)> parsed{};
        if (ParseNumber(*v, parsed)) target = parsed;
        else o.errors.push_back(std::string(flag) + ": not a number: " + std::string(*v));
      }
    };
    // Flags match whole words, so --bot and --bots stay apart. A repeated flag overwrites its
    // earlier value, except --discovery-target, which collects them. Branches with a local number
    // store its 0 even after a failed parse, so "--host abc" is reported both as not a number and
    // as out of range. An unknown flag's value is not skipped: "--foo 3" gives two errors.
    if (arg == "--headless") o.headless = true;
    else if (arg == "--help" || arg == "-h") o.showHelp = true;
    else if (arg == "--version") o.showVersion = true;
    else if (arg == "--seconds") { double s = 0; number(arg, s); o.seconds = s; }
    else if (arg == "--frames") { long f = 0; number(arg, f); o.frames = f; }
    else if (arg == "--rounds") { int n = 0; number(arg, n); o.rounds = n; }
    else if (arg == "--frame-time") number(arg, o.frameTime);
    else if (arg == "--host") { int n = 0; number(arg, n); o.hostPlayers = n; }
    else if (arg == "--join") { if (auto v = value(arg)) o.joinAddress = std::string(*v); }
    else if (arg == "--drive") { if (auto v = value(arg)) o.drive = std::string(*v); }
    else if (arg == "--bot") o.bot = true;
    else if (arg == "--bots") number(arg, o.bots);
    else if (arg == "--local") number(arg, o.local);
    else if (arg == "--aim") { if (auto v = value(arg)) o.aim = std::string(*v); }
    else if (arg == "--fire") o.fire = true;
    else if (arg == "--language") { if (auto v = value(arg)) o.language = std::string(*v); }
    else if (arg == "--screenshot") { if (auto v = value(arg)) o.screenshot = std::string(*v); }
    else if (arg == "--click") { if (auto v = value(arg)) o.click = std::string(*v); }
    else if (arg == "--window") { if (auto v = value(arg)) windowSize(*v); }
    else if (arg == "--data-dir") { if (auto v = value(arg)) o.dataDir = std::string(*v); }
    else if (arg == "--cloud-dir") { if (auto v = value(arg)) o.cloudDir = std::string(*v); }
    else if (arg == "--cloud-sign-in") o.cloudSignIn = true;
    else if (arg == "--assets") { if (auto v = value(arg)) o.assetsDir = std::string(*v); }
    else if (arg == "--port") number(arg, o.port);
    else if (arg == "--seed") number(arg, o.seed);
    else if (arg == "--find") o.find = true;
    else if (arg == "--discovery-target") { if (auto v = value(arg)) o.discoveryTargets.emplace_back(*v); }
    else if (arg == "--discovery-port") { int p = 0; number(arg, p); o.discoveryPort = p; }
    else if (arg == "--probe-address") { if (auto v = value(arg)) o.probeAddress = std::string(*v); }
    else o.errors.push_back("unknown flag: " + std::string(arg));
    // clang-format on
  }
  if (o.hostPlayers && (*o.hostPlayers < 1 || *o.hostPlayers > 4)) o.errors.push_back("--host takes 1 to 4 players");
  if (o.hostPlayers && o.joinAddress) o.errors.push_back("--host and --join exclude each other");
  // Written as a negated range so that "nan", which strtod accepts, is refused: its comparisons
  // are all false. The upper bound turns away "inf".
  if (o.seconds && !(*o.seconds >= 0.0 && *o.seconds < 1e9))
    o.errors.push_back("--seconds must be a number of seconds");
  if (o.rounds && *o.rounds < 1) o.errors.push_back("--rounds takes 1 or more rounds");
  if (o.frames && *o.frames < 0) o.errors.push_back("--frames must not be negative");
  if (o.bots < 0 || o.bots > 3) o.errors.push_back("--bots takes 0 to 3 bots");
  if (o.bots > 0 && o.joinAddress) o.errors.push_back("--bots fills a host's slots: not with --join");
  // Applies only when --host was given: --host 3 allows two bots and refuses three.
  if (o.bots > 0 && o.hostPlayers && o.bots >= *o.hostPlayers)
    o.errors.push_back("--bots must leave the host its own slot: at most --host N minus 1");
  if (o.bot && o.drive) o.errors.push_back("--bot and --drive exclude each other");
  // 1 passes as well, and the three checks below start at 2, so they leave it alone.
  if (o.local < 1 || o.local > 4) o.errors.push_back("--local takes 2 to 4 players on this screen");
  if (o.local > 1 && o.joinAddress) o.errors.push_back("--local hosts the match: not with --join");
  if (o.local > 1 && o.headless) o.errors.push_back("--local splits a window: not with --headless");
  // Without --host the match counts as four slots: --local 2 --bots 2 fits, --local 2 --bots 3
  // does not. With --host 3, --local 2 --bots 2 passes the bots check above but is stopped here, 4
  // being over 3.
  if (o.local > 1 && o.local + o.bots > o.hostPlayers.value_or(4))
    o.errors.push_back("--local K and --bots must fit the match: at most --host N (or 4) together");
  if (o.windowWidth < 160 || o.windowWidth > 8192 || o.windowHeight < 120 || o.windowHeight > 8192)
    o.errors.push_back("--window must be 160x120 to 8192x8192 pixels");
  if (o.port < 1 || o.port > 65535) o.errors.push_back("--port must be 1..65535");
  if (o.discoveryPort && (*o.discoveryPort < 1 || *o.discoveryPort > 65535))
    o.errors.push_back("--discovery-port must be 1..65535");
  if (o.find && (o.hostPlayers || o.joinAddress)) o.errors.push_back("--find excludes --host and --join");
  // Both ends are excluded, and the negated form refuses "nan" too. A value too small for a float,
  // such as 1e-60, has become 0 by now and is refused.
  if (!(o.frameTime > 0.0f && o.frameTime < 1.0f)) o.errors.push_back("--frame-time must be in (0, 1)");
  // A screenshot is a frame of the window, the one --frames ends on.
  if (o.screenshot && o.headless) o.errors.push_back("--screenshot needs a window: not with --headless");
  // This tests that --frames was given, not its value, so --frames 0 satisfies it.
  if (o.screenshot && !o.frames) o.errors.push_back("--screenshot writes the last of --frames N: give --frames");
  return o;
}

}  // namespace velquor::app
