/*
 * Shows two kinds of rows in one list and keeps them in step with their sources. Answers from the
 * network search add or update rows held in a map by uri, while the saved servers' rows are
 * rebuilt as a whole from savedServers. Adding, editing and deleting share one order: change
 * savedServers, write it to the preferences, then rebuild, so a row's savedServersIndex matches
 * its place in the stored lists. Update times the hint and gates the buttons of the open windows;
 * LateUpdate places the rows.
 */
#include "lobby/ServersList.hpp"

#include <algorithm>

#include "ShownObjects.hpp"

#include "lobby/NetworkDiscovery.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/RectNode.hpp"
#include "progression/LanguageManager.hpp"
#include "progression/Preferences.hpp"

namespace velquor {

namespace {
std::string FieldText(const vq::Ref<vq::InputField>& field) { return field ? field->text() : std::string(); }
void SetField(const vq::Ref<vq::InputField>& field, const std::string& text) {
  if (vq::InputField* f = field.get()) f->SetTextWithoutNotify(text);
}
std::size_t SiblingIndexOf(const vq::Ref<vq::GameObject>& object) {
  return object ? object->transform().GetSiblingIndex() : 0;
}
}  // namespace

vq::Ref<ServersList>& ServersList::Instance() { return vq::ClassInstance<ServersList>(); }

void ServersList::Awake() { Instance() = this; }

void ServersList::Start() {
  Preferences& prefs = Preferences::Of(device());
  if (prefs.HasKey(prefs::kSavedServers)) {
    std::string problem;
    // A bad record lists nothing and stays in the store as it is until the player
    // saves a change.
    if (auto parsed = SavedServers::FromJson(prefs.GetString(prefs::kSavedServers), problem))
      savedServers = std::move(*parsed);
    else
      device().log().Warning("SavedServers: {}; the saved servers start empty", problem);
  }
  GetSavedServers();
  // OnEnable leaves the first start to this line, because it acts only once the component has
  // started.
  if (!animating_) StartRoutine(SearchingAnimation());
}

void ServersList::OnEnable() {
  // The animation ends while the list is hidden; it starts again when it comes back.
  if (started() && !animating_) StartRoutine(SearchingAnimation());
}

// Hiding the list ends its routines.
void ServersList::OnDisable() { animating_ = false; }

// Loops until the list is hidden: the plain text, then one, two and three dots, 0.25 s each, so a
// round takes one second. OnDisable clears animating_; while it is set no second routine starts,
// which would add dots to the same label.
vq::Routine ServersList::SearchingAnimation() {
  animating_ = true;
  for (;;) {
    // Setting the whole text again drops the dots of the last round and picks up a changed
    // language.
    if (vq::Text* label = searchingText.get()) label->text = LanguageManager::Translate("menu_searching");
    co_await vq::WaitSeconds{kSearchingStepSeconds};
    for (int dot = 0; dot < 3; ++dot) {
      if (vq::Text* label = searchingText.get()) label->text += ".";
      co_await vq::WaitSeconds{kSearchingStepSeconds};
    }
  }
}

void ServersList::Update() {
  // The hint waits for a search that has run a while without an answer.
  const NetworkDiscovery* discovery = NetworkDiscovery::Instance().get();
  const bool searching = discovery && discovery->isSearching();
  const double now = device().clock().unscaledTime();
  // Only the change from idle to searching starts the clock here. A search begun at 100 s brings
  // the hint at 105 s; a Refresh at 103 s moves that to 108 s.
  if (searching && !wasSearching_) searchStartedAt_ = now;
  wasSearching_ = searching;
  SetShown(noGamesHint, searching && IsShown(searchingTextParent) && now - searchStartedAt_ >= kHintAfterSeconds);
  if (IsShown(addServer) && addServerButton)
    addServerButton->interactable = !FieldText(serverName).empty() && !FieldText(ip).empty();
  if (IsShown(serverEdit) && applyButton)
    applyButton->interactable = !FieldText(serverEditName).empty() && !FieldText(serverEditIp).empty();
}

// The rows stack from the top in sibling order; hidden rows take no room.
void ServersList::LateUpdate() { LayOutRows(); }

void ServersList::LayOutRows() {
  vq::GameObject* list = content.get();
  if (!list) return;
  // Each row takes `rowHeight`, or its own height when it is taller (a hint of two lines).
  float y = 0.0f;
  for (vq::Transform* child : list->transform().children()) {
    if (!child->gameObject().activeSelf()) continue;
    float height = rowHeight;
    if (vq::RectNode* row = child->gameObject().GetComponent<vq::RectNode>()) {
      // Anchored and hung by the top centre, so a row's position is the negated height of the rows
      // above it. With rowHeight 64 and rows 40, 90 and 64 high, they sit at 0, -64 and -154.
      row->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
      row->pivot = {0.5f, 1.0f};
      row->anchoredPosition = {0.0f, -y};
      height = std::max(rowHeight, row->sizeDelta.y);
    }
    y += height;
  }
}

// Gives null when the list is gone, nothing could be made from the template or it has no
// ServerConnectButton; callers must check.
ServerConnectButton* ServersList::MakeEntry(std::size_t siblingIndex) {
  vq::GameObject* list = content.get();
  // Made under the list, so it wakes on its canvas.
  vq::GameObject* made =
      list ? device().Instantiate(serverButtonPrefab, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), list)
           : nullptr;
  if (!made) return nullptr;
  made->transform().SetSiblingIndex(siblingIndex);
  return made->GetComponent<ServerConnectButton>();
}

void ServersList::OnServerFound(const std::string& uri, const std::string& name, int currentPlayersAmount,
                                int maxPlayersAmount, const std::string& version) {
  SetShown(searchingTextParent, false);
  if (auto it = localGameConnectButtons.find(uri); it != localGameConnectButtons.end() && it->second) {
    // A game already listed keeps its name and version; its counts follow.
    it->second->currentPlayersAmount = currentPlayersAmount;
    it->second->maxPlayersAmount = maxPlayersAmount;
    return;
  }
  ServerConnectButton* entry = MakeEntry(SiblingIndexOf(localGamesSection) + 1);
  if (!entry) return;
  // The entry's ip stays empty, which is what marks it as a local game.
  entry->uri = uri;
  // The host's own text: shown as it is, never read as markup.
  if (vq::Text* label = entry->serverName.get()) label->SetLiteralText(name);
  entry->currentPlayersAmount = currentPlayersAmount;
  entry->maxPlayersAmount = maxPlayersAmount;
  entry->version = version;
  SetShown(entry->editIcon, false);
  if (vq::Text* label = entry->playersAmount.get()) label->gameObject().SetActive(true);
  localGameConnectButtons[uri] = vq::Ref<ServerConnectButton>(entry);
}

// Forgets the found games so that only those still answering come back, with their name and
// version read afresh.
void ServersList::Refresh() {
  for (auto& [key, entry] : localGameConnectButtons)
    if (entry) device().Destroy(entry->gameObject());
  localGameConnectButtons.clear();
  SetShown(searchingTextParent, true);
  // A search that goes on running gives Update no new start, so the hint's wait is restarted here.
  searchStartedAt_ = device().clock().unscaledTime();
}

void ServersList::Save() { Preferences::Of(device()).SetString(prefs::kSavedServers, savedServers.ToJson()); }

void ServersList::GetSavedServers() {
  for (auto& entry : serverConnectButtons)
    if (entry) device().Destroy(entry->gameObject());
  serverConnectButtons.clear();
  const bool any = savedServers.size() > 0;
  SetShown(serverSection, any);
  SetShown(spacing, any);
  // Servers A, B and C get indices 0, 1 and 2 but show as C, B, A, since each new row pushes the
  // earlier ones down.
  for (std::size_t i = 0; i < savedServers.size(); ++i) {
    // Each goes right under the header, so the last added is on top.
    ServerConnectButton* entry = MakeEntry(SiblingIndexOf(serverSection) + 1);
    if (!entry) return;
    // size() counts the names; this relies on the address list being equally long, which FromJson
    // demands of a stored record.
    entry->ip = savedServers.ips[i];
    if (vq::Text* label = entry->serverName.get()) label->text = savedServers.serversName[i];
    entry->savedServersIndex = static_cast<int>(i);
    SetShown(entry->editIcon, true);
    if (vq::Text* label = entry->playersAmount.get()) label->gameObject().SetActive(false);
    serverConnectButtons.emplace_back(entry);
  }
}

// Closes one window a call. With the delete warning open over the edit window, the first call
// closes the warning and the second the edit window.
bool ServersList::CloseWindow() {
  // Popups first, then the windows they came from.
  for (const vq::Ref<vq::GameObject>* window :
       {&addServerCompleted, &serverEditApply, &deleteServer, &deleteServerWarning, &serverEdit, &addServer})
    if (IsShown(*window)) {
      SetShown(*window, false);
      return true;
    }
  return false;
}

void ServersList::AddServerWindow() {
  SetField(serverName, "Server");
  SetField(ip, "");
  SetShown(addServer, true);
}

void ServersList::AddServer() {
  if (FieldText(serverName).empty() || FieldText(ip).empty()) return;
  savedServers.Add(FieldText(serverName), FieldText(ip));
  Save();
  SetShown(addServer, false);
  SetShown(addServerCompleted, true);
  GetSavedServers();
}

void ServersList::Edit(ServerConnectButton& entry) {
  openedServerConnectButton = vq::Ref<ServerConnectButton>(&entry);
  SetShown(serverEdit, true);
  SetField(serverEditName, entry.serverName ? entry.serverName->text : std::string());
  SetField(serverEditIp, entry.ip);
}

void ServersList::EditApply() {
  const ServerConnectButton* entry = openedServerConnectButton.get();
  if (!entry || FieldText(serverEditName).empty() || FieldText(serverEditIp).empty()) return;
  // A negative index turns into a huge one here and fails the range check. It is copied out before
  // GetSavedServers destroys the row it came from.
  const auto index = static_cast<std::size_t>(entry->savedServersIndex);
  if (index >= savedServers.size()) return;
  savedServers.Set(index, FieldText(serverEditName), FieldText(serverEditIp));
  Save();
  GetSavedServers();
  SetShown(serverEdit, false);
  SetShown(serverEditApply, true);
}

void ServersList::DeleteServerWarning() { SetShown(deleteServerWarning, true); }

void ServersList::DeleteServer() {
  const ServerConnectButton* entry = openedServerConnectButton.get();
  if (!entry) return;
  const auto index = static_cast<std::size_t>(entry->savedServersIndex);
  if (index >= savedServers.size()) return;
  savedServers.Remove(index);
  Save();
  // The servers behind the removed one have moved up a place; the rebuild gives their rows the new
  // indices.
  GetSavedServers();
  SetShown(serverEdit, false);
  SetShown(deleteServerWarning, false);
  SetShown(deleteServer, true);
}

}  // namespace velquor
