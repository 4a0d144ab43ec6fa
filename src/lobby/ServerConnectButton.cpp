/*
 * One entry of the server list, either a game found on the network or a saved address, with the
 * steps that connect to it. A found game is first checked for version and free places; a saved one
 * goes straight to connecting.
 */
#include "lobby/ServerConnectButton.hpp"

#include "core/LoadManager.hpp"
#include "lobby/DisconnectException.hpp"
#include "lobby/Menu.hpp"
#include "lobby/NetworkDiscovery.hpp"
#include "lobby/ServersList.hpp"
#include "platform/device/ApplicationInfo.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {

void ServerConnectButton::Update() {
  if (vq::Text* label = playersAmount.get()) label->text = fmt::format("{}/{}", currentPlayersAmount, maxPlayersAmount);
}

void ServerConnectButton::Connect() { StartRoutine(ConnectRoutine()); }

void ServerConnectButton::Edit() {
  if (ServersList* list = ServersList::Instance().get()) list->Edit(*this);
}

vq::Routine ServerConnectButton::ConnectRoutine() {
  if (isLocalGame()) {
    // The version is compared first, so a game that is both full and of another version shows the
    // version warning.
    if (version != vq::ApplicationInfo::Version()) {
      if (DisconnectException* popups = DisconnectException::Instance().get()) popups->ShowGameVersion(version);
      co_return;
    }
    if (currentPlayersAmount == maxPlayersAmount) {
      if (DisconnectException* popups = DisconnectException::Instance().get()) popups->ShowGameFull();
      co_return;
    }
  }
  // The start guard runs on this entry, so it dies with the menu scene.
  if (Menu* menu = Menu::Instance().get()) StartRoutine(menu->StartLoading());
  // The fade starts before the wait, which gives the cover kSessionStartDelay seconds before the
  // client starts.
  if (LoadManager* loader = LoadManager::Instance().get()) loader->StartFadeIn(SceneType::Online);
  co_await vq::WaitSeconds{Menu::kSessionStartDelay};
  vq::NetworkManager& net = vq::NetworkManager::Of(device());
  // A saved address without a port takes the game port.
  net.StartClient(isLocalGame() ? uri : ip);
  // Searching goes on through the wait and ends once the client has been started.
  if (NetworkDiscovery* discovery = NetworkDiscovery::Instance().get()) discovery->StopDiscovery();
}

}  // namespace velquor
