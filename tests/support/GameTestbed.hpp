#pragma once
// The game's own content on the multi-device testbed: the game scene online, the
// vehicle template per connection, the translation table from the source tree.
#include "NetTestbed.hpp"
#include "lobby/Menu.hpp"
#include "platform/device/Assets.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "scenes/GameScene.hpp"

namespace vqtest {

inline NetTestbedOptions GameTestbedOptions(int clients) {
  NetTestbedOptions o;
  o.clients = clients;
  o.onlineScene = velquor::GameSceneLayout::kSceneName;
  o.offlineScene = "Menu";
  o.playerTemplate = "Vehicle";
  o.setUp = [](vq::Device& d) {
    vq::Device::Scope scope(d);
    vq::Assets::Of(d).SetRoot(VELQUOR_SOURCE_DIR "/assets");
    // Each device has a store of its own, as separate phones do.
    d.Get<vq::PreferencesStore>().OpenInMemory();
    d.log().SetEchoInfo(false);
    velquor::RegisterGameContent(d);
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
