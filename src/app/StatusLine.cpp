/*
 * Builds a line of game state by walking a constant table of named writers. Next() works out how
 * far the session's byte counters moved since its previous call, bundles that with the device,
 * session and roster, and passes the bundle to each writer in turn. A writer fills a shared string
 * and its result decides whether the field appears. Several writers ignore the bundle and look up
 * the game's own instances, so those values don't come from the view. Missing objects are handled
 * per field: some rows vanish, others show a dash, "no" or zero.
 */
#include "StatusLine.hpp"

#include <array>

#include "EnemyAim.hpp"
#include "core/GameState.hpp"
#include "core/Pause.hpp"
#include "core/PlayerList.hpp"
#include "lobby/Menu.hpp"
#include "platform/runtime/Device.hpp"
#include "powerups/PowerUpSpawner.hpp"
#include "powerups/PowerUps.hpp"
#include "progression/Money.hpp"
#include "vehicle/Bullet.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerStats.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor::app {

namespace {

using Value = std::string;

// Writes the field's value; true, so a writer can end with it.
template <class... A>
bool Put(Value& value, fmt::format_string<A...> format, A&&... args) {
  // Appends instead of replacing, so a writer can build a list through repeated calls on the same
  // string.
  fmt::format_to(std::back_inserter(value), format, std::forward<A>(args)...);
  return true;
}

// Calls f(player) for each vehicle of the roster, in its order.
template <class F>
void ForEachVehicle(const StatusView& v, F&& f) {
  // Without a roster nothing is visited, so counts built on this stay at zero. Empty references
  // are skipped too, though `vehicles` counts them, as it takes the list's size.
  if (!v.roster) return;
  for (const auto& ref : v.roster->players)
    if (const Player* p = ref.get()) f(*p);
}

// The writers capture nothing, which lets them convert to the plain function pointer in
// StatusField and sit in a constexpr table.
constexpr std::array kFields = {
    StatusField{"bullets", [](const StatusView& v, Value& out) { return Put(out, "{}", Bullet::InFlight(v.device)); }},
    StatusField{"scene", [](const StatusView& v, Value& out) { return Put(out, "{}", v.device.scenes().activeSceneName()); }},
    // The pause menu, open or not (a script at the keyboard waits on it).
    StatusField{"paused",
                [](const StatusView&, Value& out) {
                  // With no pause object the field stays in the line as a dash, distinct from a
                  // menu that is closed.
                  const Pause* pause = Pause::Instance().get();
                  return Put(out, "{}", pause ? (pause->IsPaused() ? "yes" : "no") : "-");
                }},
    StatusField{"money",
                [](const StatusView&, Value& out) {
                  const Money* wallet = Money::Instance().get();
                  // A missing wallet ends the expression at false and drops the field; an empty
                  // one still prints `money=0`.
                  return wallet && Put(out, "{}", wallet->money);
                }},
    StatusField{"role",
                [](const StatusView& v, Value& out) {
                  // The server is tested first, so a session running both server and client
                  // reports `host`.
                  return Put(out, "{}", v.net.serverActive() ? "host" : v.net.clientActive() ? "client" : "none");
                }},
    // The host: the capacity, its connections, vehicles parked for a rejoin.
    StatusField{"capacity",
                [](const StatusView& v, Value& out) { return v.net.serverActive() && Put(out, "{}", Menu::PlayersAmount()); }},
    StatusField{"connections",
                [](const StatusView& v, Value& out) { return v.net.serverActive() && Put(out, "{}", v.net.connectionCount()); }},
    StatusField{"parked",
                [](const StatusView& v, Value& out) { return v.net.serverActive() && Put(out, "{}", v.net.parkedCount()); }},
    // A client: reached the host or not, and its way back after a drop.
    StatusField{"connected",
                [](const StatusView& v, Value& out) {
                  // Client activity alone isn't enough: a host may have an active client as well,
                  // and must not show this field.
                  return !v.net.serverActive() && v.net.clientActive() &&
                         Put(out, "{}", v.net.clientReady() ? "yes" : "no");
                }},
    StatusField{"rejoin",
                [](const StatusView& v, Value& out) {
                  return !v.net.serverActive() && v.net.clientActive() &&
                         Put(out, "{}", vq::NetworkManager::RejoinStateName(v.net.rejoinState()));
                }},
    StatusField{"netobjects", [](const StatusView& v, Value& out) { return Put(out, "{}", v.net.spawnedCount()); }},
    StatusField{"vehicles",
                [](const StatusView& v, Value& out) { return Put(out, "{}", v.roster ? v.roster->players.size() : 0); }},
    StatusField{"driving",
                [](const StatusView& v, Value& out) {
                  int driving = 0;
                  // Counts vehicles whose input is non-zero on either axis. This is input, not
                  // motion, so a vehicle rolling with no input isn't counted.
                  ForEachVehicle(v, [&](const Player& p) { driving += p.input != glm::vec2(0.0f) ? 1 : 0; });
                  return Put(out, "{}", driving);
                }},
    StatusField{"joined",
                [](const StatusView& v, Value& out) {
                  // A missing roster reads as "no", the same as one still waiting for players.
                  return Put(out, "{}", v.roster && v.roster->allPlayersJoined.value() ? "yes" : "no");
                }},
    StatusField{"sent", [](const StatusView& v, Value& out) { return Put(out, "{}B/s", v.sentPerSecond); }},
    StatusField{"received", [](const StatusView& v, Value& out) { return Put(out, "{}B/s", v.receivedPerSecond); }},
    // The local vehicle, so a headless run can be watched and scripted.
    StatusField{"health",
                [](const StatusView&, Value& out) {
                  const Health* health = Health::Instance().get();
                  return health ? Put(out, "{}", health->currentHealth) : Put(out, "-");
                }},
    StatusField{"down",
                [](const StatusView&, Value& out) {
                  const Health* health = Health::Instance().get();
                  return Put(out, "{}", health ? (health->isDead.value() ? "yes" : "no") : "-");
                }},
    StatusField{"ammo",
                [](const StatusView&, Value& out) {
                  const Shoot* gun = Shoot::Instance().get();
                  return gun ? Put(out, "{}", gun->currentBullets) : Put(out, "-");
                }},
    // The match: the wave, the enemies alive on this device and the local vehicle's kills.
    StatusField{"wave",
                [](const StatusView&, Value& out) {
                  const GameState* state = GameState::Instance().get();
                  return state ? Put(out, "{}", state->waves.value()) : Put(out, "-");
                }},
    StatusField{"enemies", [](const StatusView& v, Value& out) { return Put(out, "{}", LivingEnemies(v.device)); }},
    StatusField{"kills",
                [](const StatusView&, Value& out) {
                  const PlayerStats* stats = PlayerStats::Instance().get();
                  return stats ? Put(out, "{}", stats->kills.value()) : Put(out, "-");
                }},
    // Every vehicle of the match, in the roster's order: how many are on their wheels
    // and each one's kills.
    StatusField{"alive",
                [](const StatusView& v, Value& out) {
                  int alive = 0;
                  ForEachVehicle(v, [&](const Player& p) {
                    // A vehicle without a Health counts as not alive.
                    if (const Health* h = p.health.get(); h && !h->isDead.value()) ++alive;
                  });
                  return Put(out, "{}", alive);
                }},
    StatusField{"player_kills",
                [](const StatusView& v, Value& out) {
                  out += "[";
                  bool first = true;
                  ForEachVehicle(v, [&](const Player& p) {
                    // A vehicle without stats keeps its place with a zero: kills of 4, no stats
                    // and 2 give `[4,0,2]`. No vehicles at all give `[]`.
                    const PlayerStats* s = p.gameObject().GetComponent<PlayerStats>();
                    Put(out, "{}{}", first ? "" : ",", s ? s->kills.value() : 0);
                    first = false;
                  });
                  out += "]";
                  return true;
                }},
    // Pickups lying in the arena on this device, and what the host has dropped this round.
    StatusField{"pickups",
                [](const StatusView& v, Value& out) {
                  int pickups = 0;
                  v.device.VisitComponents<PowerUps>([&](const PowerUps& pickup) {
                    // Pickups that exist but are not available are left out of the count.
                    if (pickup.isAvailable.value()) ++pickups;
                    return true;
                  });
                  return Put(out, "{}", pickups);
                }},
    StatusField{"drops",
                [](const StatusView& v, Value& out) {
                  const PowerUpSpawner* drops = PowerUpSpawner::instance().get();
                  // The && binds before the ?:, so the number needs both a spawner and an active
                  // server. A client shows a dash here, where `capacity` would drop out.
                  return drops && v.net.serverActive() ? Put(out, "{}", drops->drops) : Put(out, "-");
                }},
    // Every vehicle's position on the ground (x, z); left out before there is one.
    StatusField{"at",
                [](const StatusView& v, Value& out) {
                  // Gathered apart from `out` so that emptiness can be tested before the brackets
                  // go on. Two vehicles give `at=[(1.0,2.0) (-3.5,4.0)]`; the space inside the
                  // value means a reader can't split the line on spaces alone.
                  std::string positions;
                  ForEachVehicle(v, [&](const Player& p) {
                    const glm::vec3 at = p.transform().position();
                    Put(positions, "{}({:.1f},{:.1f})", positions.empty() ? "" : " ", at.x, at.z);
                  });
                  if (positions.empty()) return false;
                  out = "[" + positions + "]";
                  return true;
                }},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const StatusField> StatusFields() { return kFields; }

std::string StatusLine::Next() {
  const vq::NetworkManager::Traffic& now = net_.traffic();
  // The differences are not divided by elapsed time, so they are true rates only when calls come a
  // second apart. With 5000 bytes sent at the last call and 6200 now, the line shows
  // `sent=1200B/s`.
  const StatusView view{device_, net_, PlayerList::Instance().get(), now.bytesSent - last_.bytesSent,
                        now.bytesReceived - last_.bytesReceived};
  // Must follow the subtraction above; stored earlier, it would make both figures zero.
  last_ = now;
  std::string line;
  std::string value;
  for (const StatusField& field : kFields) {
    // Writers append and expect an empty string, so the previous field's text has to go first.
    value.clear();
    if (!field.write(view, value)) continue;
    // The separator goes in only once a field is known to be kept, so omitted rows leave no stray
    // spaces.
    if (!line.empty()) line += ' ';
    line += field.name;
    line += '=';
    line += value;
  }
  return line;
}

}  // namespace velquor::app
