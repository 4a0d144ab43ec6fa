#pragma once
// What a round's end says in a headless run's output: the wave reached, the reward this
// device was paid and each player's counters, read from the round-over screen's round.
//
//   round over: wave 3, reward 1
//     Player kills=3 downs=1 revives=0
#include <string>
#include <vector>

namespace velquor {
class DeathMenu;
}

namespace velquor::app {

struct RoundOverReport {
  struct Row {
    std::string name;
    int kills = 0;
    int downs = 0;
    int revives = 0;
  };
  int wave = 0;
  int reward = 0;
  std::vector<Row> players;  // in the roster's order on this device
};

// Reads the current device's round; `screen` has paid out.
RoundOverReport ReadRoundOver(const DeathMenu& screen);
// The plain text: one line for the round, one indented line per player.
std::string FormatRoundOver(const RoundOverReport& report);

}  // namespace velquor::app
