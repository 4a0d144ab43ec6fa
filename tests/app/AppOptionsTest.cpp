/*
 * Checks the command-line parser on accepted lines and the fields they fill, on refused lines and
 * the exact message each must give, and on its agreement with the documentation. Parse() turns a
 * list of words into the argc/argv pair that ParseCommandLine takes, and the tests then read the
 * returned options or their errors list. Two tests also read README.md, one of them beside the
 * Makefile, from the source tree that VELQUOR_SOURCE_DIR names, so adding a flag or a phony make
 * target means adding it to the README too. The tests share no state.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AppOptions.hpp"
#include "ScriptedClicks.hpp"

namespace velquor::app {
namespace {

AppOptions Parse(std::vector<std::string> args) {
  // A program name goes first, as in a real argv. Unlike main's array, this one has no null
  // pointer after its last entry, so the parser has to go by the count.
  args.insert(args.begin(), "velquor");
  std::vector<char*> argv;
  // The pointers are taken only after the insert above, which may move the strings. They lead into
  // `args`, this function's own copy, and end with it.
  for (auto& a : args) argv.push_back(a.data());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(AppOptions, ReadsTheFlagsOfAMatch) {
  const AppOptions host = Parse(
      {"--headless", "--host", "3", "--port", "7800", "--seconds", "2.5", "--drive", "0,1", "--aim", "1,0", "--fire"});
  EXPECT_TRUE(host.errors.empty());
  EXPECT_TRUE(host.headless);
  EXPECT_EQ(host.hostPlayers, 3);
  EXPECT_EQ(host.port, 7800);
  EXPECT_DOUBLE_EQ(*host.seconds, 2.5);
  EXPECT_EQ(host.drive, "0,1");
  EXPECT_EQ(host.aim, "1,0");
  EXPECT_TRUE(host.fire);
  EXPECT_FALSE(host.rounds) << "rounds go on until the run is stopped";
  const AppOptions join =
      Parse({"--join", "velquor://127.0.0.1:7801", "--frames", "120", "--language", "es", "--rounds", "2"});
  EXPECT_TRUE(join.errors.empty());
  EXPECT_EQ(join.joinAddress, "velquor://127.0.0.1:7801");
  EXPECT_EQ(join.frames, 120);
  EXPECT_EQ(join.language, "es");
  EXPECT_EQ(join.rounds, 2);
  const AppOptions filled = Parse({"--headless", "--host", "4", "--bot", "--bots", "3"});
  EXPECT_TRUE(filled.errors.empty());
  EXPECT_TRUE(filled.bot);
  EXPECT_EQ(filled.bots, 3);
  EXPECT_EQ(Parse({}).bots, 0) << "no bots unless asked for";
  const AppOptions shot =
      Parse({"--click", "Play,Multiplayer,Join", "--window", "854x480", "--frames", "300", "--screenshot", "a.png"});
  EXPECT_TRUE(shot.errors.empty());
  EXPECT_EQ(shot.click, "Play,Multiplayer,Join");
  EXPECT_EQ(shot.windowWidth, 854);
  EXPECT_EQ(shot.windowHeight, 480);
  EXPECT_EQ(SplitNames(*shot.click), (std::vector<std::string>{"Play", "Multiplayer", "Join"}));
  EXPECT_EQ(SplitNames(",Settings,,"), (std::vector<std::string>{"Settings"})) << "empty names are left out";
  EXPECT_EQ(Parse({}).windowWidth, 1280);
}

TEST(AppOptions, RefusesBadFlagsWithAReason) {
  // Each row is a whole command line and one message it must produce, word for word.
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  // Several rows sit on sums: --host 2 leaves 2 - 1 = 1 slot, so --bots 2 is one too many; --local
  // 3 with --bots 2 makes 5 where 4 fit without --host. "12ab" shows that a number followed by
  // letters is refused whole, and "-1" that a value may start with a dash and still be read as the
  // value.
  const Case cases[] = {
      {{"--host", "9"}, "--host takes 1 to 4 players"},
      {{"--host", "two"}, "--host: not a number: two"},
      {{"--port", "70000"}, "--port must be 1..65535"},
      {{"--port", "12ab"}, "--port: not a number: 12ab"},
      {{"--frames"}, "--frames needs a value"},
      {{"--aim"}, "--aim needs a value"},
      {{"--host", "2", "--join", "127.0.0.1"}, "--host and --join exclude each other"},
      {{"--bot", "--drive", "1,0"}, "--bot and --drive exclude each other"},
      {{"--bots", "4"}, "--bots takes 0 to 3 bots"},
      {{"--bots", "-1"}, "--bots takes 0 to 3 bots"},
      {{"--bots", "1", "--join", "127.0.0.1"}, "--bots fills a host's slots: not with --join"},
      {{"--host", "2", "--bots", "2"}, "--bots must leave the host its own slot: at most --host N minus 1"},
      {{"--local", "5"}, "--local takes 2 to 4 players on this screen"},
      {{"--local", "2", "--join", "127.0.0.1"}, "--local hosts the match: not with --join"},
      {{"--local", "2", "--headless"}, "--local splits a window: not with --headless"},
      {{"--local", "3", "--host", "2"}, "--local K and --bots must fit the match: at most --host N (or 4) together"},
      {{"--local", "3", "--bots", "2"}, "--local K and --bots must fit the match: at most --host N (or 4) together"},
      {{"--frame-time", "5"}, "--frame-time must be in (0, 1)"},
      {{"--seconds", "nan"}, "--seconds must be a number of seconds"},
      {{"--frames", "-3"}, "--frames must not be negative"},
      {{"--rounds", "0"}, "--rounds takes 1 or more rounds"},
      {{"--rounds", "one"}, "--rounds: not a number: one"},
      {{"--fly"}, "unknown flag: --fly"},
      {{"--window", "wide"}, "--window takes WIDTHxHEIGHT in pixels, for example 1280x720"},
      {{"--window", "10x10"}, "--window must be 160x120 to 8192x8192 pixels"},
      {{"--headless", "--frames", "60", "--screenshot", "a.png"}, "--screenshot needs a window: not with --headless"},
      {{"--screenshot", "a.png"}, "--screenshot writes the last of --frames N: give --frames"},
  };
  for (const Case& c : cases) {
    const AppOptions o = Parse(c.args);
    // Stops the whole test, not just this row: front() below needs at least one error.
    ASSERT_FALSE(o.errors.empty()) << c.reason;
    bool found = false;
    // A line may give several errors in any order; one exact match is enough.
    for (const auto& e : o.errors) found = found || e == c.reason;
    EXPECT_TRUE(found) << "expected \"" << c.reason << "\", got \"" << o.errors.front() << "\"";
  }
}

// The flags in the first column of the README's table of flags, and in the first
// column of --help: the same, and every one of them known to the parser.
std::set<std::string> FlagsIn(const std::string& cell) {
  // Two dashes, a small letter, then small letters and dashes: "--host N" gives "--host", and
  // "--frame-time" stays in one piece. Static, so the pattern is compiled once.
  static const std::regex flag("--[a-z][a-z-]*");
  std::set<std::string> flags;
  for (auto it = std::sregex_iterator(cell.begin(), cell.end(), flag); it != std::sregex_iterator(); ++it)
    flags.insert(it->str());
  return flags;
}

TEST(AppOptions, TheReadmeAndHelpListTheSameFlagsAndTheParserKnowsThemAll) {
  std::ifstream readme(VELQUOR_SOURCE_DIR "/README.md");
  ASSERT_TRUE(readme) << "README.md";
  std::set<std::string> documented;
  bool inTable = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("| flag |")) inTable = true;
    // The header row itself passes on to the code below, harmlessly: it and the row of dashes
    // under it hold no flag the pattern matches, as that needs a letter after two dashes.
    if (!inTable) continue;
    if (!line.starts_with("|")) break;
    const std::size_t end = line.find('|', 1);
    // Takes the text between the first two bars only, so a flag mentioned in another column does
    // not count as documented. With the second bar at index 11, the 10 characters from index 1 to
    // 10 are read.
    documented.merge(FlagsIn(line.substr(1, end == std::string::npos ? std::string::npos : end - 1)));
  }
  std::set<std::string> helped;
  std::istringstream help(UsageText());
  for (std::string line; std::getline(help, line);) {
    // A flag's line: two spaces, the flags, then two spaces or more before the words.
    if (!line.starts_with("  --")) continue;
    // The search starts at 2 to pass the indent, which would otherwise be found at 0 and leave
    // nothing. In "  --port N  words" the gap is at 10, so "  --port N" is read; without a gap the
    // whole line is.
    helped.merge(FlagsIn(line.substr(0, line.find("  ", 2))));
  }
  // Two empty sets are equal, so without this a renamed table header would let the comparison pass
  // unnoticed.
  EXPECT_FALSE(documented.empty());
  EXPECT_EQ(documented, helped) << "the README's flags and --help's differ";
  for (const std::string& flag : helped) {
    const AppOptions o = Parse({flag});
    // A flag given alone may well be refused for another reason, such as a missing value; only
    // "unknown flag" fails here.
    for (const std::string& e : o.errors) EXPECT_NE(e, "unknown flag: " + flag);
  }
}

TEST(AppOptions, TheReadmeListsEveryTargetOfTheMakefile) {
  std::ifstream makefile(VELQUOR_SOURCE_DIR "/Makefile");
  std::ifstream readmeFile(VELQUOR_SOURCE_DIR "/README.md");
  ASSERT_TRUE(makefile && readmeFile);
  const std::string readme{std::istreambuf_iterator<char>(readmeFile), std::istreambuf_iterator<char>()};
  // The targets: the .PHONY list, continued over lines ending in a backslash.
  std::string phony;
  bool inList = false;
  for (std::string line; std::getline(makefile, line);) {
    if (line.starts_with(".PHONY:")) inList = true;
    if (!inList) continue;
    const bool continues = line.ends_with("\\");
    if (continues) line.pop_back();
    // Drops the 7 characters of ".PHONY:" on the first line. The space in front keeps the last
    // target of one line apart from the first of the next.
    phony += " " + line.substr(line.starts_with(".PHONY:") ? 7 : 0);
    if (!continues) break;
  }
  std::istringstream targets(phony);
  int count = 0;
  for (std::string target; targets >> target; ++count)
    EXPECT_NE(readme.find("`make " + target), std::string::npos) << "the README does not list make " << target;
  // With no list found the loop above would check nothing and pass; this makes that a failure.
  EXPECT_GT(count, 10);
}

}  // namespace
}  // namespace velquor::app
