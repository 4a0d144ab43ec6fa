// What the difficulty table does to players, in figures to tune it from: seeded
// matches of 1, 2 and 4 bot players on the game's own table, each played until every
// vehicle is down or a limit of game time, and a newcomer who stands still (doing
// nothing, or only firing at the nearest enemy). Prints, per team, the median, minimum
// and maximum wave and minutes, how many rounds ended, the revives, and the money a
// player earns per round (the reward for their kills).
//
// Each match runs in a child process of its own, a few at a time. Environment:
// BOT_WAVES_MATCHES (20), BOT_WAVES_MINUTES (15, game time per match), BOT_WAVES_JOBS
// (4, matches at once), BOT_WAVES_TABLE (a difficulty table file to try instead of
// the game's), BOT_WAVES_EACH (1: a line per match too).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "BotDriver.hpp"
#include "EnemyAim.hpp"
#include "round/RoundReward.hpp"
#include "support/BotMatch.hpp"
#include "BenchHelp.hpp"

namespace {

int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (!text) return fallback;
  const int value = std::atoi(text);
  return value > 0 ? value : fallback;
}

enum class Team { Bots, NewcomerIdle, NewcomerFiring };

struct Outcome {
  bool started = false;
  bool ended = false;  // every vehicle down within the limit
  int wave = 0;
  double minutes = 0.0;
  int revives = 0;
  int players = 0;
  std::array<int, 4> kills{};
};

constexpr float kFrameRate = 60.0f;

std::optional<std::string> TableToTry() {
  const char* path = std::getenv("BOT_WAVES_TABLE");
  if (!path) return std::nullopt;
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "bot waves: cannot read %s\n", path);
    std::exit(2);
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Outcome PlayOne(Team team, int players, std::uint32_t seed, long maxFrames) {
  vqtest::BotMatch match(players, seed, 1.0f / kFrameRate, TableToTry());
  Outcome o;
  vqtest::BotMatchResult r;
  if (team == Team::Bots) {
    r = match.Play(maxFrames);
  } else {
    // A newcomer holds the driving stick still; one who has found the fire stick aims
    // it at the nearest enemy.
    vq::Device& device = match.bed().host();
    const bool started = match.Now().started;
    long frame = 0;
    for (; started && frame < maxFrames; ++frame) {
      velquor::app::BotSticks sticks;
      {
        vq::Device::Scope scope(device);
        if (team == Team::NewcomerFiring)
          if (const auto aim = velquor::app::AimAtNearestEnemy(device)) {
            sticks.aim = *aim;
            sticks.fire = true;
          }
        velquor::app::HoldSticks(device, sticks);
      }
      match.bed().StepFrames(1);
      if (frame % 30 == 0 && match.Now().allDown) break;
    }
    r = match.Now();
    r.frames = frame;
  }
  o.started = r.started;
  o.ended = r.allDown;
  o.wave = r.wave;
  o.minutes = static_cast<double>(r.frames) / kFrameRate / 60.0;
  o.revives = r.revives;
  const std::vector<int> kills = match.KillsPerPlayer();
  o.players = static_cast<int>(std::min<std::size_t>(kills.size(), o.kills.size()));
  for (int i = 0; i < o.players; ++i) o.kills[static_cast<std::size_t>(i)] = kills[static_cast<std::size_t>(i)];
  return o;
}

// Plays `matches` seeded matches, `jobs` child processes at a time.
std::vector<Outcome> PlayAll(Team team, int players, int matches, long maxFrames, int jobs) {
  std::vector<Outcome> outcomes;
  struct Running {
    pid_t pid;
    int pipe;
  };
  std::vector<Running> running;
  auto collect = [&](const Running& job) {
    Outcome o;
    if (read(job.pipe, &o, sizeof o) == static_cast<ssize_t>(sizeof o)) outcomes.push_back(o);
    close(job.pipe);
    waitpid(job.pid, nullptr, 0);
  };
  for (int m = 0; m < matches; ++m) {
    if (static_cast<int>(running.size()) >= jobs) {
      collect(running.front());
      running.erase(running.begin());
    }
    int fds[2];
    if (pipe(fds) != 0) break;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const Outcome o = PlayOne(team, players, static_cast<std::uint32_t>(m + 1), maxFrames);
      const ssize_t written = write(fds[1], &o, sizeof o);
      _exit(written == static_cast<ssize_t>(sizeof o) ? 0 : 1);
    }
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      break;
    }
    running.push_back({pid, fds[0]});
  }
  for (const Running& job : running) collect(job);
  return outcomes;
}

struct Spread {
  double median = 0, min = 0, max = 0;
};
Spread SpreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
  s.min = values.front();
  s.max = values.back();
  return s;
}

void PrintRow(const char* name, const std::vector<Outcome>& outcomes, bool newcomer) {
  if (EnvInt("BOT_WAVES_EACH", 0) == 1)
    for (const Outcome& o : outcomes)
      std::printf("    %s: wave %d, %.1f min%s, kills %d %d %d %d\n", name, o.wave, o.minutes,
                  o.ended ? "" : " (alive)", o.kills[0], o.kills[1], o.kills[2], o.kills[3]);
  std::vector<double> waves, minutes, money;
  int ended = 0, revives = 0;
  for (const Outcome& o : outcomes) {
    if (!o.started) continue;
    waves.push_back(o.wave);
    minutes.push_back(o.minutes);
    ended += o.ended ? 1 : 0;
    revives += o.revives;
    for (int i = 0; i < o.players; ++i) money.push_back(velquor::RoundReward(o.kills[static_cast<std::size_t>(i)]));
  }
  const Spread w = SpreadOf(waves), t = SpreadOf(minutes), m = SpreadOf(money);
  const double perMatch = waves.empty() ? 0.0 : static_cast<double>(revives) / static_cast<double>(waves.size());
  char endedText[16];
  std::snprintf(endedText, sizeof endedText, "%d/%zu", ended, waves.size());
  if (newcomer)
    std::printf("  %-26s %6.1f %4.0f %4.0f   %6.0f %5.0f %5.0f s    %-7s %7s   %6.1f %4.0f %4.0f\n", name, w.median,
                w.min, w.max, t.median * 60.0, t.min * 60.0, t.max * 60.0, endedText, "-", m.median, m.min, m.max);
  else
    std::printf("  %-26s %6.1f %4.0f %4.0f   %6.1f %5.1f %5.1f min  %-7s %7.1f   %6.1f %4.0f %4.0f\n", name, w.median,
                w.min, w.max, t.median, t.min, t.max, endedText, perMatch, m.median, m.min, m.max);
  std::fflush(stdout);
}

}  // namespace

// What --help prints.
constexpr const char* kHelp =
    "usage: bot_waves\n"
    "Plays seeded matches of 1, 2 and 4 bot players, and of a newcomer who stands still\n"
    "(idle, or only firing at the nearest enemy), on the game's own difficulty table, each\n"
    "until every vehicle is down or a time limit of game time, and prints per team the\n"
    "median, lowest and highest wave and minutes, the rounds that ended, the revives and\n"
    "the money a player earns per round. Each match runs in a child process of its own.\n"
    "Environment: BOT_WAVES_MATCHES (matches per team, default 20), BOT_WAVES_MINUTES\n"
    "(game time per match, default 15), BOT_WAVES_JOBS (matches at once, default 4),\n"
    "BOT_WAVES_TABLE (a difficulty table file to try instead of the game's),\n"
    "BOT_WAVES_EACH (1: a line per match too).\n";

int main(int argc, char** argv) {
  if (vqbench::AnswersHelp(argc, argv, kHelp)) return 0;
  const int matches = EnvInt("BOT_WAVES_MATCHES", 20);
  const int minutes = EnvInt("BOT_WAVES_MINUTES", 15);
  const int jobs = EnvInt("BOT_WAVES_JOBS", 4);
  const long maxFrames = static_cast<long>(kFrameRate) * 60L * minutes;
  std::printf("bot waves: %d seeded matches per team, at most %d minutes of game time each, %d at a time%s%s\n",
              matches, minutes, jobs, std::getenv("BOT_WAVES_TABLE") ? ", table " : "",
              std::getenv("BOT_WAVES_TABLE") ? std::getenv("BOT_WAVES_TABLE") : "");
  TableToTry();  // a table that cannot be read stops here
  std::printf("  %-26s %-16s   %-23s  %-7s %-7s   %s\n", "", "wave", "time (game time)", "ended", "revives",
              "money per round, per player");
  std::printf("  %-26s %6s %4s %4s   %6s %5s %5s      %-7s %7s   %6s %4s %4s\n", "team", "median", "min", "max",
              "median", "min", "max", "", "a match", "median", "min", "max");
  for (const int players : {1, 2, 4}) {
    char name[32];
    std::snprintf(name, sizeof name, "%d bot%s", players, players == 1 ? "" : "s");
    PrintRow(name, PlayAll(Team::Bots, players, matches, maxFrames, jobs), false);
  }
  PrintRow("newcomer standing still", PlayAll(Team::NewcomerIdle, 1, matches, maxFrames, jobs), true);
  PrintRow("newcomer standing, firing", PlayAll(Team::NewcomerFiring, 1, matches, maxFrames, jobs), true);
  return 0;
}
