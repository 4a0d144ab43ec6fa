/*
 * Turns the end of a round into text in two steps: ReadRoundOver copies the live values into a
 * plain report, and FormatRoundOver needs nothing but that report. The game state and the roster
 * come from global instances, so the right device must be current when reading.
 */
#include "RoundOverReport.hpp"

#include <fmt/format.h>

#include "core/GameState.hpp"
#include "core/PlayerList.hpp"
#include "platform/runtime/PeerText.hpp"
#include "round/DeathMenu.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerName.hpp"
#include "vehicle/PlayerStats.hpp"

namespace velquor::app {

RoundOverReport ReadRoundOver(const DeathMenu& screen) {
  RoundOverReport report;
  report.reward = screen.rewardPaid();
  // Without a game state the wave stays 0, and without a roster the list of players stays empty;
  // the reward is still reported.
  if (const GameState* state = GameState::Instance().get()) report.wave = state->waves.value();
  if (const PlayerList* roster = PlayerList::Instance().get())
    for (const vq::Ref<Player>& entry : roster->players) {
      const Player* player = entry.get();
      // A roster entry can outlive its player. Such entries are skipped, so the report may have
      // fewer rows than the roster.
      if (!player) continue;
      const PlayerName* name = player->gameObject().GetComponent<PlayerName>();
      RoundOverReport::Row row{name ? name->DisplayName() : std::string(PlayerName::kDefaultName)};
      // A player without counters still gets a row, with zeros.
      if (const PlayerStats* stats = player->gameObject().GetComponent<PlayerStats>()) {
        row.kills = stats->kills.value();
        row.downs = stats->downs.value();
        row.revives = stats->revives.value();
      }
      report.players.push_back(std::move(row));
    }
  return report;
}

std::string FormatRoundOver(const RoundOverReport& report) {
  std::string text = fmt::format("round over: wave {}, reward {}\n", report.wave, report.reward);
  for (const RoundOverReport::Row& row : report.players)
    // Names are the players' own: one row each, whatever they hold.
    text += fmt::format("  {} kills={} downs={} revives={}\n", vq::EscapeForTerminal(row.name), row.kills, row.downs,
                        row.revives);
  return text;
}

}  // namespace velquor::app
