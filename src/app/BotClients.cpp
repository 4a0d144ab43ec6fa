/*
 * Runs bot players inside this process, each on a vq::Device of its own that connects to the host
 * over loopback. Building a Bot prepares its folder, preferences, game content, network settings
 * and round handling; Join then starts the clients, and Step, run once per frame, reads each
 * device's view, holds its sticks and advances it. Setup, joining, stepping and stopping happen
 * under a Device::Scope, because lookups such as Player::Instance() take no device argument.
 */
#include "BotClients.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "AppOptions.hpp"
#include "BotDriver.hpp"
#include "RoundCycle.hpp"
#include "platform/cloud/SavedGames.hpp"
#include "platform/device/Assets.hpp"
#include "platform/device/ProcessFolder.hpp"
#include "platform/net/EnetTransport.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "scenes/GameScene.hpp"

namespace velquor::app {

namespace {

constexpr float kJoinTimeoutSeconds = 5.0f;

// A fresh folder in this process's temporary folder ($TMPDIR/velquor-bots/<pid>, which
// the next run sweeps when this one is killed); empty when none could be made.
std::filesystem::path MakeTempFolder() { return vq::ProcessFolder::Fresh("velquor-bots", "bot"); }

}  // namespace

struct BotClients::Bot {
  // With --seed 1 the first bot (index 0) is named bot1, and its device and its driver both get
  // seed 2; the next bot gets 3, so their random choices differ.
  Bot(const AppOptions& options, int index)
      : folder(MakeTempFolder()),
        device(std::make_unique<vq::Device>(fmt::format("bot{}", index + 1),
                                            options.seed + static_cast<unsigned>(index) + 1)),
        driver(options.seed + static_cast<std::uint32_t>(index) + 1) {
    vq::Device::Scope scope(*device);
    vq::Assets::Of(*device).SetRoot(options.assetsDir);
    vq::PreferencesStore& store = device->Get<vq::PreferencesStore>();
    // Without a folder the bot keeps its preferences in memory: nothing of it lasts.
    if (folder.empty())
      store.OpenInMemory();
    else
      store.Open(folder);
    store.SetString("PlayerName", fmt::format("Bot {}", index + 1));
    if (!folder.empty()) vq::SavedGames::Of(*device).SetFolder(folder / "cloud");
    RegisterGameContent(*device);
    vq::NetworkManager& net = vq::NetworkManager::Of(*device);
    net.SetTransport(std::make_shared<vq::EnetTransport>());
    ConfigureGameSession(net);
    net.settings.port = static_cast<std::uint16_t>(options.port);
    net.settings.connectTimeout = kJoinTimeoutSeconds;
    address = vq::NetAddress{"127.0.0.1", static_cast<std::uint16_t>(options.port)};
    // This callback and the disconnect handler below capture this, so a Bot must stay at one
    // address; bots_ holds unique_ptrs, so a growing vector moves only the pointers.
    rounds.emplace(
        *device, options.rounds, [](const std::string&) {}, [this] { return JoinHost(); });
    net.onClientDisconnect = [this] { rounds->SessionEnded(); };
  }
  ~Bot() {
    {
      // The scope refers to the device, so the inner block ends it before the device is destroyed.
      vq::Device::Scope scope(*device);
      vq::NetworkManager::Of(*device).StopClient();
    }
    // The device goes before its folder, so that it is no longer using the files when they are
    // deleted. Removal errors land in ec and are ignored.
    device.reset();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }

  bool JoinHost() {
    vq::Device::Scope scope(*device);
    return vq::NetworkManager::Of(*device).StartClient(*address);
  }

  std::filesystem::path folder;
  std::unique_ptr<vq::Device> device;
  BotDriver driver;
  std::optional<vq::NetAddress> address;
  std::optional<RoundCycle> rounds;
};

BotClients::BotClients(const AppOptions& options, int count) : port_(static_cast<std::uint16_t>(options.port)) {
  for (int i = 0; i < count; ++i) bots_.push_back(std::make_unique<Bot>(options, i));
}

BotClients::~BotClients() = default;

bool BotClients::Join() {
  for (auto& bot : bots_) {
    // The first failure ends the loop; bots that already started stay up until the BotClients is
    // destroyed.
    if (!bot->JoinHost()) {
      std::fprintf(stderr, "velquor: bot %s could not join 127.0.0.1:%u\n", bot->device->name().c_str(), port_);
      return false;
    }
  }
  std::printf("velquor: %d bot%s joining 127.0.0.1:%u\n", count(), count() == 1 ? "" : "s", port_);
  return true;
}

void BotClients::Step(float unscaledDelta) {
  for (auto& bot : bots_) {
    vq::Device& d = *bot->device;
    vq::Device::Scope scope(d);
    HoldSticks(d, bot->driver.Steer(ViewOf(d), d.clock().time()));
    d.Step(unscaledDelta);
    bot->rounds->Update();
  }
}

int BotClients::connected() const {
  int n = 0;
  for (const auto& bot : bots_) n += vq::NetworkManager::Of(*bot->device).clientReady() ? 1 : 0;
  return n;
}

}  // namespace velquor::app
