#pragma once
// The join screen's list: games found on the local network, refreshed while the
// search runs (newest on top), and the player's saved servers (last added on top),
// with the windows to add, edit and delete them. While nothing has answered, the
// searching label animates, and after a while a hint points to adding a server by
// its address.
#include <map>
#include <string>
#include <vector>

#include "lobby/SavedServers.hpp"
#include "lobby/ServerConnectButton.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/runtime/Routine.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/Text.hpp"

namespace velquor {

class ServersList : public vq::Component {
 public:
  // How long the search runs without an answer before the hint shows.
  static constexpr float kHintAfterSeconds = 5.0f;
  static constexpr float kSearchingStepSeconds = 0.25f;

  // Scene settings.
  vq::Ref<vq::GameObject> searchingTextParent;
  vq::Ref<vq::Text> searchingText;
  vq::Ref<vq::GameObject> noGamesHint;
  std::string serverButtonPrefab;  // template of one entry
  vq::Ref<vq::GameObject> content;
  vq::Ref<vq::GameObject> localGamesSection;
  vq::Ref<vq::GameObject> spacing;
  vq::Ref<vq::GameObject> serverSection;
  vq::Ref<vq::GameObject> addServer;
  vq::Ref<vq::Button> addServerButton;
  vq::Ref<vq::GameObject> addServerCompleted;
  vq::Ref<vq::InputField> serverName;
  vq::Ref<vq::InputField> ip;
  vq::Ref<vq::GameObject> serverEdit;
  vq::Ref<vq::InputField> serverEditName;
  vq::Ref<vq::InputField> serverEditIp;
  vq::Ref<vq::Button> applyButton;
  vq::Ref<vq::GameObject> serverEditApply;
  vq::Ref<vq::GameObject> deleteServerWarning;
  vq::Ref<vq::GameObject> deleteServer;
  float rowHeight = 64.0f;  // the list's rows, top to bottom

  SavedServers savedServers;
  std::map<std::string, vq::Ref<ServerConnectButton>> localGameConnectButtons;
  std::vector<vq::Ref<ServerConnectButton>> serverConnectButtons;

  static vq::Ref<ServersList>& Instance();

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;

  void OnServerFound(const std::string& uri, const std::string& name, int currentPlayersAmount, int maxPlayersAmount,
                     const std::string& version);
  void Refresh();

  void AddServerWindow();
  void AddServer();
  void Edit(ServerConnectButton& entry);
  void EditApply();
  void DeleteServerWarning();
  void DeleteServer();

  void Save();
  void GetSavedServers();
  // Escape or B: closes the topmost open window or popup; false when none was open.
  bool CloseWindow();

 private:
  vq::Routine SearchingAnimation();
  ServerConnectButton* MakeEntry(std::size_t siblingIndex);
  void LayOutRows();

  vq::Ref<ServerConnectButton> openedServerConnectButton;
  double searchStartedAt_ = 0.0;  // this search's start, or the last Refresh
  bool wasSearching_ = false;
  bool animating_ = false;
};

}  // namespace velquor
