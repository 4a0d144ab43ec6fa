#include "GameSession.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <thread>

#include "BotClients.hpp"
#include "BotDriver.hpp"
#include "EnemyAim.hpp"
#include "HeadlessRunner.hpp"
#include "LocalSeats.hpp"
#include "RoundCycle.hpp"
#include "WindowedRunner.hpp"
#include "lobby/Menu.hpp"
#include "core/BotFill.hpp"
#include "core/SameScreen.hpp"
#include "core/GameState.hpp"
#include "core/JoinRefusal.hpp"
#include "lobby/NetworkDiscovery.hpp"
#include "progression/LanguageManager.hpp"
#include "scenes/Discovery.hpp"
#include "core/PlayerList.hpp"
#include "platform/device/ApplicationInfo.hpp"
#include "platform/device/Assets.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "platform/net/EnetTransport.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/PeerText.hpp"
#include "platform/cloud/SavedGames.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "powerups/PowerUpSpawner.hpp"
#include "powerups/PowerUps.hpp"
#include "progression/Money.hpp"
#include "progression/CloudSave.hpp"
#include "scenes/GameScene.hpp"
#include "scenes/MenuScene.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Joystick.hpp"
#include "vehicle/JoystickInstance.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerStats.hpp"
#include "vehicle/Shoot.hpp"

namespace velquor::app {

namespace {

// Network settings of the program, in one place.
constexpr int kMaxRemoteConnections = 8;
constexpr float kJoinTimeoutSeconds = 5.0f;
constexpr const char* kCloudDirSetting = "cloud.dir";

std::optional<glm::vec2> ParseStick(const std::string& text) {
  std::istringstream in(text);
  float x = 0, y = 0;
  char comma = 0;
  if (!(in >> x >> comma >> y) || comma != ',' || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  glm::vec2 v(x, y);
  if (glm::length(v) > 1.0f) v = glm::normalize(v);
  return v;
}

std::string StatusLine(vq::Device& device, vq::NetworkManager& net, vq::NetworkManager::Traffic& last) {
  const auto& now = net.traffic();
  PlayerList* roster = PlayerList::Instance().get();
  std::string line = fmt::format("scene={} ", device.scenes().activeSceneName());
  if (const Money* wallet = Money::Instance().get()) line += fmt::format("money={} ", wallet->money);
  if (net.serverActive())
    line += fmt::format("role=host capacity={} connections={} parked={}", Menu::PlayersAmount(), net.connectionCount(),
                        net.parkedCount());
  else if (net.clientActive())
    line += fmt::format("role=client connected={} rejoin={}", net.clientReady() ? "yes" : "no",
                        vq::NetworkManager::RejoinStateName(net.rejoinState()));
  else
    line += "role=none";
  const std::size_t vehicles = roster ? roster->players.size() : 0;
  int driving = 0;
  std::string positions;
  if (roster) {
    for (const auto& ref : roster->players) {
      const Player* p = ref.get();
      if (!p) continue;
      if (p->input != glm::vec2(0.0f)) ++driving;
      const glm::vec3 at = p->transform().position();
      positions += fmt::format("{}({:.1f},{:.1f})", positions.empty() ? "" : " ", at.x, at.z);
    }
  }
  line += fmt::format(" netobjects={} vehicles={} driving={} joined={} sent={}B/s received={}B/s", net.spawnedCount(),
                      vehicles, driving, roster && roster->allPlayersJoined.value() ? "yes" : "no",
                      now.bytesSent - last.bytesSent, now.bytesReceived - last.bytesReceived);
  // The local vehicle, so a headless run can be watched and scripted.
  const Health* health = Health::Instance().get();
  const Shoot* gun = Shoot::Instance().get();
  line += health ? fmt::format(" health={} down={}", health->currentHealth, health->isDead.value() ? "yes" : "no")
                 : std::string(" health=- down=-");
  line += gun ? fmt::format(" ammo={}", gun->currentBullets) : std::string(" ammo=-");
  // The match: the wave, the enemies alive on this device and the local vehicle's kills.
  const GameState* state = GameState::Instance().get();
  const PlayerStats* stats = PlayerStats::Instance().get();
  line += state ? fmt::format(" wave={}", state->waves.value()) : std::string(" wave=-");
  line += fmt::format(" enemies={}", LivingEnemies(device));
  line += stats ? fmt::format(" kills={}", stats->kills.value()) : std::string(" kills=-");
  // Every vehicle of the match, in the roster's order: how many are on their wheels
  // and each one's kills.
  int alive = 0;
  std::string perPlayer;
  if (roster) {
    for (const auto& ref : roster->players) {
      const Player* p = ref.get();
      if (!p) continue;
      if (const Health* h = p->health.get(); h && !h->isDead.value()) ++alive;
      const PlayerStats* s = p->gameObject().GetComponent<PlayerStats>();
      perPlayer += fmt::format("{}{}", perPlayer.empty() ? "" : ",", s ? s->kills.value() : 0);
    }
  }
  line += fmt::format(" alive={} player_kills=[{}]", alive, perPlayer);
  // Pickups lying in the arena on this device, and what the host has dropped this round.
  int pickups = 0;
  device.VisitComponents<PowerUps>([&](const PowerUps& pickup) {
    if (pickup.isAvailable.value()) ++pickups;
    return true;
  });
  const PowerUpSpawner* drops = PowerUpSpawner::instance().get();
  line += fmt::format(" pickups={}", pickups);
  line += drops && net.serverActive() ? fmt::format(" drops={}", drops->drops) : std::string(" drops=-");
  if (!positions.empty()) line += " at=[" + positions + "]";
  last = now;
  return line;
}

// The refusal in the player's language.
std::string RefusalText() {
  const JoinRefusal& refusal = JoinRefusal::Current();
  if (refusal.exception == Exceptions::GameFull) return LanguageManager::Translate("popup_gamefull");
  return fmt::format("{} ({}{}, {}{})", LanguageManager::Translate("join_refused_version"),
                     LanguageManager::Translate("popup_gv"), vq::ApplicationInfo::Version(),
                     LanguageManager::Translate("popup_ttct"), vq::EscapeForTerminal(refusal.version));
}

}  // namespace

int RunGame(const AppOptions& options) {
  const bool joining = options.joinAddress.has_value();
  vq::Device device(joining ? "client" : "host", options.seed);
  vq::Device::Scope scope(device);
  vq::Assets::Of(device).SetRoot(options.assetsDir);
  if (options.language) vq::SystemLanguage::Of(device).SetOverride(*options.language);
  // Player data lives in the user's data folder unless --data-dir names another
  // (tests use a temporary one); the store opens there on first use.
  if (options.dataDir) device.Get<vq::PreferencesStore>().Open(*options.dataDir);
  // Saved-game slots: --cloud-dir, else the setting "cloud.dir", else a folder in the
  // user's data folder.
  const std::string cloudSetting = vq::PreferencesStore::Of(device).GetString(kCloudDirSetting);
  if (options.cloudDir)
    vq::SavedGames::Of(device).SetFolder(*options.cloudDir);
  else if (!cloudSetting.empty())
    vq::SavedGames::Of(device).SetFolder(cloudSetting);
  if (options.cloudSignIn) CloudSession::Of(device).Authenticate();
  RegisterGameContent(device);
  NetworkOverrides& overrides = NetworkOverrides::Of(device);
  if (!options.discoveryTargets.empty()) overrides.discoveryTargets = options.discoveryTargets;
  if (options.discoveryPort) overrides.discoveryPort = static_cast<std::uint16_t>(*options.discoveryPort);
  if (options.probeAddress) overrides.probeAddress = *options.probeAddress;
  NetworkDiscovery& discovery = BuildNetworkDiscovery(device);
  // A player at a window with no session asked for starts at the logo and the menu;
  // --host and --join (and headless runs, where nobody could use a menu) go straight
  // into a match.
  const bool throughMenu =
      !options.headless && !joining && !options.hostPlayers && options.bots == 0 && options.local == 1;

  std::optional<glm::vec2> drive;
  if (options.drive) {
    drive = ParseStick(*options.drive);
    if (!drive) {
      std::fprintf(stderr, "velquor: --drive takes X,Y (for example 0,1)\n");
      return 2;
    }
  }
  std::optional<glm::vec2> aim;
  // --aim nearest follows the nearest living enemy instead of a fixed direction.
  const bool aimNearest = options.aim && *options.aim == "nearest";
  if (options.aim && !aimNearest) {
    aim = ParseStick(*options.aim);
    if (!aim) {
      std::fprintf(stderr, "velquor: --aim takes X,Y (for example 1,0) or nearest\n");
      return 2;
    }
  }

  vq::NetworkManager& net = vq::NetworkManager::Of(device);
  net.SetTransport(std::make_shared<vq::EnetTransport>());
  ConfigureGameSession(net);
  net.settings.port = static_cast<std::uint16_t>(options.port);
  net.settings.maxConnections = kMaxRemoteConnections;
  net.settings.connectTimeout = kJoinTimeoutSeconds;

  bool everConnected = false;
  bool sessionEnded = false;
  // A headless run plays its rounds one after another (set up below).
  std::optional<RoundCycle> rounds;
  std::optional<vq::NetAddress> hostAddress;
  auto startSession = [&]() -> bool {
    // --bots K and --local K alone make room for the bots and the seats on this screen.
    Menu::PlayersAmount() = options.hostPlayers.value_or(options.local + options.bots);
    if (!net.StartHost()) return false;
    std::printf("velquor %.*s\n", static_cast<int>(vq::ApplicationInfo::Version().size()),
                vq::ApplicationInfo::Version().data());
    if (Menu::PlayersAmount() == 1)
      std::printf("velquor: single-player match (port %d)\n", options.port);
    else
      std::printf("velquor: hosting a match for %d players on port %d\n", Menu::PlayersAmount(), options.port);
    // A multiplayer game is findable on the LAN; single player never is.
    if (Menu::PlayersAmount() > 1) discovery.AdvertiseServer();
    return true;
  };
  if (joining) {
    hostAddress = vq::ParseNetAddress(*options.joinAddress, static_cast<std::uint16_t>(options.port));
    if (!hostAddress) {
      std::fprintf(stderr, "velquor: \"%s\" is not a host address\n", options.joinAddress->c_str());
      return 1;
    }
    net.onClientConnect = [&] { everConnected = true; };
    net.onClientDisconnect = [&] {
      if (!rounds || !rounds->SessionEnded()) sessionEnded = true;
    };
    if (!net.StartClient(*hostAddress)) return 1;
    std::printf("velquor: joining %s\n", vq::MakeNetUri(*hostAddress).c_str());
  } else if (!throughMenu && !startSession()) {
    return 1;
  }
  // Bots that fill the empty slots join the session through loopback, like any client.
  std::optional<BotClients> bots;
  if (options.bots > 0 && !throughMenu) {
    bots.emplace(options, options.bots);
    if (!bots->Join()) return 1;
  }
  std::fflush(stdout);

  vq::NetworkManager::Traffic last;
  auto status = [&] { return StatusLine(device, net, last); };
  // --drive holds the local driving stick, so two processes can be watched moving
  // each other's vehicles; --aim and --fire do the same for the gun.
  // --bot hands the sticks and the fire flag to a bot (seeded by --seed), so a few bot
  // processes make a lively match to test against.
  std::optional<BotDriver> bot;
  if (options.bot) bot.emplace(options.seed);
  auto holdStick = [&] {
    if (bot) {
      HoldSticks(device, bot->Steer(ViewOf(device), device.clock().time()));
      return;
    }
    JoystickInstance* sticks = JoystickInstance::Instance().get();
    if (!sticks) return;
    // --aim holds the aiming stick and --fire the fire flag, so a headless vehicle shoots.
    if (aim)
      if (Joystick* stick = sticks->rightJoystick.get()) stick->inputVector = *aim;
    if (aimNearest)
      if (Joystick* stick = sticks->rightJoystick.get())
        stick->inputVector = AimAtNearestEnemy(device).value_or(glm::vec2(0.0f));
    if (options.fire) sticks->isShootingPress = true;
    if (!drive) return;
    if (Joystick* stick = sticks->leftJoystick.get()) stick->inputVector = *drive;
  };

  int code = 0;
  bool ranWindowed = false;
  // The other seats of a split screen (--local K, or the menu's "Same screen"): they
  // join once the host is up and go with its session.
  std::optional<LocalSeats> seats;
  bool seatsTried = false;
  if (!options.headless) {
    WindowedRunner window(device);
    auto seatsJoin = [&](int count) {
      seats.emplace(options, count);
      if (!seats->Join()) {
        seats.reset();
        return false;
      }
      for (vq::Device* seat : seats->devices()) window.AddSeat(*seat);
      return true;
    };
    auto seatsLeave = [&] {
      for (vq::Device* seat : seats->devices()) window.RemoveSeat(*seat);
      seats.reset();
    };
    std::string error;
    if (window.Open(error)) {
      ranWindowed = true;
      if (throughMenu) device.scenes().Load(MenuSceneLayout::kLogoSceneName);
      if (options.local > 1 && !seatsJoin(options.local)) return 1;
      window.AddStatus(status);
      window.OnFrame([&] {
        holdStick();
        // Once per hosted session: a session whose seats could not join plays on without them.
        if (throughMenu && !seats && !seatsTried && PlayOnSameScreen() && net.serverActive() &&
            Menu::PlayersAmount() > 1) {
          seatsTried = true;
          if (!seatsJoin(Menu::PlayersAmount()))
            std::fprintf(stderr, "velquor: the same-screen seats could not join\n");
        } else if (!net.serverActive()) {
          if (seats) seatsLeave();
          seatsTried = false;
        }
        // The menu's "fill with bots": once its host is up, bots take the empty slots
        // (unless the seats on this screen took them); they go with the session.
        if (throughMenu && !bots && !seatsTried && FillWithBots() && net.serverActive() && Menu::PlayersAmount() > 1) {
          bots.emplace(options, Menu::PlayersAmount() - 1);
          if (!bots->Join()) bots.reset();
        } else if (throughMenu && bots && !net.serverActive()) {
          bots.reset();
        }
        if (bots) bots->Step(device.clock().unscaledDeltaTime());
        if (sessionEnded) HeadlessRunner::RequestStop();
      });
      code = window.Run(options.seconds, options.frames, options.screenshot);
      if (seats) seatsLeave();
    } else if (options.local > 1) {
      std::printf("velquor: no display available (%s); --local needs a window\n", error.c_str());
      return 1;
    } else {
      std::printf("velquor: no display available (%s); running headless instead.\n", error.c_str());
      std::fflush(stdout);
      // Nobody can use a menu without a window: a single-player match, as with --host 1.
      if (throughMenu && !startSession()) return 1;
    }
  }
  if (!ranWindowed) {
    HeadlessRunner runner(device, options.frameTime);
    runner.AddStatus(status);
    auto print = [](const std::string& text) {
      std::fputs(text.c_str(), stdout);
      std::fflush(stdout);
    };
    // Between rounds a host opens a fresh session on the same port, as a dedicated
    // host would, and a client joins the same address again.
    rounds.emplace(device, options.rounds, print,
                   [&] { return joining ? net.StartClient(*hostAddress) : startSession(); });
    // Other devices talk to this one in real time: keep each frame to the wall clock.
    const auto start = std::chrono::steady_clock::now();
    long frame = 0;
    runner.OnFrame([&] {
      ++frame;
      holdStick();
      if (bots) bots->Step(options.frameTime);
      rounds->Update();
      if (sessionEnded || rounds->done() || rounds->failed()) HeadlessRunner::RequestStop();
      std::this_thread::sleep_until(start +
                                    std::chrono::duration<double>(frame * static_cast<double>(options.frameTime)));
    });
    code = runner.Run(options.seconds, options.frames);
  }

  if (sessionEnded && JoinRefusal::Current().exception != Exceptions::None) {
    std::printf("velquor: the host refused this device: %s\n", RefusalText().c_str());
    std::fflush(stdout);
    return 3;
  }
  if (rounds && rounds->failed()) {
    std::printf("velquor: the next round did not start after %d attempts\n", RoundCycle::kStartAttempts);
    // Short of the rounds asked for is a failure; a run without --rounds ends with its
    // host's last round.
    return options.rounds ? 1 : 0;
  }
  if (rounds && rounds->done())
    std::printf("velquor: %d round%s played\n", rounds->roundsOver(), rounds->roundsOver() == 1 ? "" : "s");
  if (sessionEnded) {
    std::printf("velquor: %s\n",
                everConnected ? "left the match: the connection to the host ended" : "couldn't reach the host");
    return everConnected ? 0 : 1;
  }
  net.StopHost();  // says goodbye to the other side
  std::printf("velquor: session ended\n");
  return code;
}

}  // namespace velquor::app
