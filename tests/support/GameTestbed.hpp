#pragma once
// The game's own content on the multi-device testbed: the game scene online, the
// vehicle template per connection, the translation table from the source tree.
#include "NetTestbed.hpp"
#include "lobby/Menu.hpp"
#include "platform/device/Assets.hpp"
#include "scenes/GameScene.hpp"

namespace velquor::testing {

inline vq::testing::NetTestbedOptions GameTestbedOptions(int clients) {
  vq::testing::NetTestbedOptions o;
  o.clients = clients;
  o.onlineScene = GameSceneLayout::kSceneName;
  o.offlineScene = "Menu";
  o.playerTemplate = "Vehicle";
  o.setUp = [](vq::Device& d) {
    vq::Device::Scope scope(d);
    vq::Assets::Of(d).SetRoot(VELQUOR_SOURCE_DIR "/assets");
    d.log().SetEchoInfo(false);
    RegisterGameContent(d);
    ConfigureGameSession(vq::NetworkManager::Of(d));
  };
  return o;
}

// Sets the host's capacity (the menu's player count) before it starts.
inline void SetCapacity(vq::testing::NetTestbed& bed, int players) {
  vq::Device::Scope scope(bed.host());
  Menu::PlayersAmount() = players;
}

}  // namespace velquor::testing
