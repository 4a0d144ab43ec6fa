#pragma once
// One entry of the server list: a game found on the local network (no `ip`) or a
// saved server (its `ip`). Tapping it checks a local game's version and seats first,
// then fades the menu out and starts the client.
#include <string>

#include "platform/runtime/Component.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/Routine.hpp"
#include "platform/ui/Text.hpp"

namespace velquor {

class ServerConnectButton : public vq::Component {
 public:
  // Template settings.
  vq::Ref<vq::Text> serverName;
  vq::Ref<vq::Text> playersAmount;
  vq::Ref<vq::GameObject> editIcon;

  std::string ip;   // a saved server's address; empty for a local game
  std::string uri;  // a local game's address as its answer came
  int currentPlayersAmount = 0;
  int maxPlayersAmount = 0;
  std::string version;
  int savedServersIndex = 0;

  bool isLocalGame() const { return ip.empty(); }

  void Update() override;
  void Connect();
  void Edit();

 private:
  vq::Routine ConnectRoutine();
};

}  // namespace velquor
