#include "GameSession.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "HeadlessRunner.hpp"
#include "ScriptedClicks.hpp"
#include "StopFlag.hpp"
#include "WindowedRunner.hpp"
#include "core/JoinRefusal.hpp"
#include "lobby/Menu.hpp"
#include "lobby/NetworkDiscovery.hpp"
#include "platform/cloud/SavedGames.hpp"
#include "platform/device/ApplicationInfo.hpp"
#include "platform/device/Assets.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "platform/net/EnetTransport.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/PeerText.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/ui/PointerRouter.hpp"
#include "progression/CloudSave.hpp"
#include "progression/LanguageManager.hpp"
#include "scenes/Discovery.hpp"
#include "scenes/GameScene.hpp"
#include "scenes/MenuScene.hpp"

namespace velquor::app {

namespace {

// Network settings of the program, in one place.
constexpr int kMaxRemoteConnections = 8;
constexpr float kJoinTimeoutSeconds = 5.0f;
constexpr const char* kCloudDirSetting = "cloud.dir";

// The device's services as the options set them, before anything runs on it.
vq::Device& SetUpDevice(vq::Device& device, const AppOptions& options) {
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
  return device;
}

vq::NetworkManager& SetUpNetwork(vq::Device& device, const AppOptions& options) {
  vq::NetworkManager& net = vq::NetworkManager::Of(device);
  net.SetTransport(std::make_shared<vq::EnetTransport>());
  ConfigureGameSession(net);
  net.settings.port = static_cast<std::uint16_t>(options.port);
  net.settings.maxConnections = kMaxRemoteConnections;
  net.settings.connectTimeout = kJoinTimeoutSeconds;
  return net;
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
  const RunConfig config = RunConfig::From(options);
  if (config.refused()) {
    std::fprintf(stderr, "velquor: %s\n", config.refusal.c_str());
    return config.refusalStatus;
  }
  GameSession session(options, config);
  return session.Run();
}

GameSession::GameSession(const AppOptions& options, const RunConfig& config)
    : options_(options),
      config_(config),
      device_(config.joining() ? "client" : "host", options.seed),
      scope_(SetUpDevice(device_, options)),
      net_(SetUpNetwork(device_, options)),
      discovery_(BuildNetworkDiscovery(device_)),
      status_(device_, net_),
      sticks_(options, config),
      extras_(options, config) {}

bool GameSession::StartHosting() {
  Menu::PlayersAmount() = config_.hostPlayers;
  if (!net_.StartHost()) return false;
  std::printf("velquor %.*s\n", static_cast<int>(vq::ApplicationInfo::Version().size()),
              vq::ApplicationInfo::Version().data());
  if (Menu::PlayersAmount() == 1)
    std::printf("velquor: single-player match (port %d)\n", options_.port);
  else
    std::printf("velquor: hosting a match for %d players on port %d\n", Menu::PlayersAmount(), options_.port);
  // A multiplayer game is findable on the LAN; single player never is.
  if (Menu::PlayersAmount() > 1) discovery_.AdvertiseServer();
  return true;
}

bool GameSession::StartJoining() {
  net_.onClientConnect = [this] { everConnected_ = true; };
  net_.onClientDisconnect = [this] {
    if (!rounds_ || !rounds_->SessionEnded()) sessionEnded_ = true;
  };
  if (!net_.StartClient(*config_.hostAddress)) return false;
  std::printf("velquor: joining %s\n", vq::MakeNetUri(*config_.hostAddress).c_str());
  return true;
}

int GameSession::Run() {
  if (config_.joining()) {
    if (!StartJoining()) return 1;
  } else if (!config_.throughMenu && !StartHosting()) {
    return 1;
  }
  // Bots that fill the empty slots join the session through loopback, like any client.
  if (!config_.throughMenu && !extras_.JoinAskedBots()) return 1;
  std::fflush(stdout);
  if (!options_.headless) {
    const WindowedEnd windowed = RunWindowed();
    if (windowed.how == WindowedEnd::How::Failed) return windowed.code;
    if (windowed.how == WindowedEnd::How::Played) return ExitStatus(windowed.code);
  }
  return ExitStatus(RunHeadless());
}

GameSession::WindowedEnd GameSession::RunWindowed() {
  using How = WindowedEnd::How;
  WindowedRunner window(device_);
  // --click works the controls named, in turn, with the left mouse button.
  std::optional<ScriptedClicks> clicks;
  if (options_.click) clicks.emplace(SplitNames(*options_.click));
  std::string error;
  if (!window.Open(error, false, {options_.windowWidth, options_.windowHeight})) {
    if (options_.local > 1 || options_.screenshot) {
      std::printf("velquor: no display available (%s); %s needs a window\n", error.c_str(),
                  options_.local > 1 ? "--local" : "--screenshot");
      return {How::Failed, 1};
    }
    std::printf("velquor: no display available (%s); running headless instead.\n", error.c_str());
    std::fflush(stdout);
    // Nobody can use a menu without a window: a single-player match, as with --host 1.
    if (config_.throughMenu && !StartHosting()) return {How::Failed, 1};
    return {How::NoWindow};
  }
  if (config_.throughMenu) device_.scenes().Load(MenuSceneLayout::kLogoSceneName);
  if (!extras_.JoinAskedSeats(window)) return {How::Failed, 1};
  window.AddStatus([this] { return status_.Next(); });
  // A window's player presses Home themselves; a run asked for a number of rounds of a
  // match it went straight into plays them as a headless one does (its lines, Home,
  // the next round) and ends after the last.
  if (options_.rounds && !config_.throughMenu) StartRoundCycle();
  window.OnFrame([&] {
    sticks_.Apply(device_);
    if (clicks)
      if (const std::optional<glm::vec2> at = clicks->Next(device_)) {
        vq::Device::CallbackScope callbacks(device_);
        vq::PointerRouter::Of(device_).PointerDown(vq::kMouseLeftPointer, *at);
        vq::PointerRouter::Of(device_).PointerUp(vq::kMouseLeftPointer, *at);
      }
    extras_.FollowSession(window, net_);
    extras_.StepBots(device_.clock().unscaledDeltaTime());
    if (rounds_) rounds_->Update();
    if (sessionEnded_ || (rounds_ && (rounds_->done() || rounds_->failed()))) StopFlag::Request();
  });
  const int code = window.Run(options_.seconds, options_.frames, options_.screenshot);
  extras_.LeaveWindow(window);
  return {How::Played, code};
}

void GameSession::StartRoundCycle() {
  auto print = [](const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  };
  // Between rounds a host opens a fresh session on the same port, as a dedicated
  // host would, and a client joins the same address again.
  rounds_.emplace(device_, options_.rounds, print,
                  [this] { return config_.joining() ? net_.StartClient(*config_.hostAddress) : StartHosting(); });
}

int GameSession::RunHeadless() {
  HeadlessRunner runner(device_, options_.frameTime);
  runner.AddStatus([this] { return status_.Next(); });
  StartRoundCycle();
  // Other devices talk to this one in real time: keep each frame to the wall clock.
  const auto start = std::chrono::steady_clock::now();
  long frame = 0;
  runner.OnFrame([&] {
    ++frame;
    sticks_.Apply(device_);
    extras_.StepBots(options_.frameTime);
    rounds_->Update();
    if (sessionEnded_ || rounds_->done() || rounds_->failed()) StopFlag::Request();
    std::this_thread::sleep_until(start +
                                  std::chrono::duration<double>(frame * static_cast<double>(options_.frameTime)));
  });
  return runner.Run(options_.seconds, options_.frames);
}

int GameSession::ExitStatus(int runnerCode) {
  if (sessionEnded_ && JoinRefusal::Current().exception != Exceptions::None) {
    std::printf("velquor: the host refused this device: %s\n", RefusalText().c_str());
    std::fflush(stdout);
    return 3;
  }
  if (rounds_ && rounds_->failed()) {
    std::printf("velquor: the next round did not start after %d attempts\n", RoundCycle::kStartAttempts);
    // Short of the rounds asked for is a failure; a run without --rounds ends with its
    // host's last round.
    return options_.rounds ? 1 : 0;
  }
  if (rounds_ && rounds_->done())
    std::printf("velquor: %d round%s played\n", rounds_->roundsOver(), rounds_->roundsOver() == 1 ? "" : "s");
  if (sessionEnded_) {
    std::printf("velquor: %s\n",
                everConnected_ ? "left the match: the connection to the host ended" : "couldn't reach the host");
    return everConnected_ ? 0 : 1;
  }
  net_.StopHost();  // says goodbye to the other side
  std::printf("velquor: session ended\n");
  return runnerCode;
}

}  // namespace velquor::app
