#pragma once
// The game's own content on the multi-device testbed: the game scene online, the
// vehicle template per connection, the translation table from the source tree.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "NetTestbed.hpp"
#include "lobby/Menu.hpp"
#include "platform/device/Assets.hpp"
#include "platform/device/ProcessFolder.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "scenes/Discovery.hpp"
#include "scenes/GameScene.hpp"

namespace vqtest {

// Each test device keeps its preferences in a fresh folder of its own, never in the
// user's data folder: $TMPDIR/velquor-tests/<pid>/device-N, which goes when the program
// ends (or, when it is killed, with the next run's first folder).
inline std::filesystem::path FreshPreferencesFolder() { return vq::ProcessFolder::Fresh("velquor-tests", "device"); }

inline NetTestbedOptions GameTestbedOptions(int clients) {
  NetTestbedOptions o;
  o.clients = clients;
  o.onlineScene = velquor::GameSceneLayout::kSceneName;
  o.offlineScene = "Menu";
  o.playerTemplate = "Vehicle";
  o.setUp = [](vq::Device& d) {
    vq::Device::Scope scope(d);
    vq::Assets::Of(d).SetRoot(VELQUOR_SOURCE_DIR "/assets");
    d.Get<vq::PreferencesStore>().Open(FreshPreferencesFolder());
    d.log().SetEchoInfo(false);
    velquor::RegisterGameContent(d);
    // Nothing a test device sends leaves this machine: the internet probe and the LAN
    // search both go to loopback.
    velquor::NetworkOverrides& overrides = velquor::NetworkOverrides::Of(d);
    overrides.probeAddress = "127.0.0.1";
    overrides.discoveryTargets = std::vector<std::string>{"127.0.0.1"};
    // A discovery port of this test program's own, so games that other programs
    // advertise on this machine at the same time are not heard here.
    overrides.discoveryPort = static_cast<std::uint16_t>(60000 + ::getpid() % 5000);
    velquor::ConfigureGameSession(vq::NetworkManager::Of(d));
  };
  return o;
}

// Sets the host's capacity (the menu's player count) before it starts.
inline void SetCapacity(NetTestbed& bed, int players) {
  vq::Device::Scope scope(bed.host());
  velquor::Menu::PlayersAmount() = players;
}

}  // namespace vqtest
