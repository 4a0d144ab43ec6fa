// The wave bots reach: 20 seeded matches each of 1, 2 and 4 bot players on the game's
// own difficulty table, each played until every vehicle is down or a time limit of
// game time; prints the median, minimum and maximum wave per team size, so the
// difficulty table can be tuned from figures. Environment: BOT_WAVES_MATCHES (20) and
// BOT_WAVES_MINUTES (10, game time per match).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/BotMatch.hpp"
#include "BenchHelp.hpp"

namespace {

int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (!text) return fallback;
  const int value = std::atoi(text);
  return value > 0 ? value : fallback;
}

}  // namespace

// What --help prints.
constexpr const char* kHelp =
    "usage: bot_waves\n"
    "Plays seeded matches of 1, 2 and 4 bot players on the game's own difficulty table,\n"
    "each until every vehicle is down or a time limit of game time, and prints the median,\n"
    "lowest and highest wave reached per team size.\n"
    "Environment: BOT_WAVES_MATCHES (matches per team, default 20), BOT_WAVES_MINUTES\n"
    "(game time per match, default 10).\n";

int main(int argc, char** argv) {
  if (vqbench::AnswersHelp(argc, argv, kHelp)) return 0;
  const int matches = EnvInt("BOT_WAVES_MATCHES", 20);
  const int minutes = EnvInt("BOT_WAVES_MINUTES", 10);
  const long maxFrames = 60L * 60 * minutes;
  std::printf("bot waves: %d matches per team, at most %d minutes of game time each\n", matches, minutes);
  for (const int players : {1, 2, 4}) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<int> waves;
    int unfinished = 0;
    long revives = 0;
    for (int m = 0; m < matches; ++m) {
      vqtest::BotMatch match(players, static_cast<std::uint32_t>(m + 1));
      const vqtest::BotMatchResult r = match.Play(maxFrames);
      if (!r.started) {
        std::printf("  %d players, seed %d: the match did not start\n", players, m + 1);
        continue;
      }
      waves.push_back(r.wave);
      unfinished += r.allDown ? 0 : 1;
      revives += r.revives;
    }
    if (waves.empty()) continue;
    std::sort(waves.begin(), waves.end());
    const double median =
        waves.size() % 2 ? waves[waves.size() / 2] : (waves[waves.size() / 2 - 1] + waves[waves.size() / 2]) / 2.0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "  %d player%s: wave median %.1f min %d max %d; %d of %zu still alive at the limit; %.1f revives "
        "per match (%.0f s)\n",
        players, players == 1 ? " " : "s", median, waves.front(), waves.back(), unfinished, waves.size(),
        static_cast<double>(revives) / static_cast<double>(waves.size()), seconds);
    std::fflush(stdout);
  }
  return 0;
}
