#pragma once
// The cloud panel and the progress it keeps in the saved-game slot "VelquorSave": it
// signs the player in, shows a summary of the slot's record, writes the current
// progress into it and restores the device's progress from it.
//
// The slot work itself is per device and outlives the panel (`CloudSession`), so a
// player who signed in once is signed in when the game starts, and a round's reward
// reaches the slot even if the panel is never opened. The panel shows what the
// session does, when it is there.
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cloud/SavedGames.hpp"
#include "platform/runtime/Component.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiImage.hpp"
#include "progression/SaveData.hpp"

namespace vq {
class Device;
}

namespace velquor {

class CloudSave;

class CloudSession {
 public:
  enum class Action { Load = 0, Save = 1 };
  static constexpr const char* kSlotName = "VelquorSave";

  explicit CloudSession(vq::Device& device) : device_(device) {}
  static CloudSession& Of(vq::Device& device);

  void Authenticate();
  // Signs out when signed in; otherwise signs in, unless a sign-in is under way.
  void Connect();
  // Fills the record from the device and writes it to the slot.
  void Save();
  void SaveManager(Action value);
  // Restores the device's progress from the record last read.
  void Restore();

  bool signedIn() const;
  bool connectInProgress() const { return connectInProgress_; }
  // The record last read from, or prepared for, the slot.
  const SaveData& saveData() const { return saveData_; }
  // Whether a record has been read and may be restored.
  bool hasRecord() const { return hasRecord_; }

  // A save owed since the last round: set by the round-over screen, cleared by Save.
  bool SavePending = false;

 private:
  void CloudSaveEnabled(bool value);
  void OpenSavedGame();
  void OnSavedGameOpened(vq::SavedGameRequestStatus status, const vq::SavedGameMetadata& game);
  void LoadGameData(const vq::SavedGameMetadata& game);
  void OnSavedGameDataRead(vq::SavedGameRequestStatus status, const std::vector<std::uint8_t>& data);
  void SaveGame(const vq::SavedGameMetadata& game);
  void OnSavedGameWritten(vq::SavedGameRequestStatus status, const vq::SavedGameMetadata& game);
  CloudSave* panel() const;

  vq::Device& device_;
  SaveData saveData_;
  bool hasRecord_ = false;
  bool connectInProgress_ = false;
  Action action_ = Action::Load;
};

class CloudSave : public vq::Component {
 public:
  enum class UIState { Connected = 0, Disconnected = 1 };

  static vq::Ref<CloudSave>& Instance();
  // The current device's pending save (see CloudSession::SavePending).
  static bool& SavePending();

  // Scene settings.
  vq::Ref<vq::UiImage> connect;
  vq::Ref<vq::Text> connectText;
  vq::Ref<vq::UiImage> icon;
  vq::Ref<vq::Button> restore;
  vq::Ref<vq::GameObject> info;
  vq::Ref<vq::Text> cloudInfo;
  vq::Ref<vq::GameObject> restoreWarning;
  vq::Ref<vq::GameObject> restoreComplete;
  vq::Ref<vq::InputField> nameField;  // the menu's name field, when the menu has one
  glm::vec4 connectedColor{0.2f, 0.7f, 0.3f, 1.0f};
  glm::vec4 disconnectedColor{0.35f, 0.35f, 0.4f, 1.0f};
  glm::vec4 disconnectedIconColor{0.8f, 0.8f, 0.8f, 1.0f};

  void Awake() override { Instance() = this; }
  void Start() override;

  void Connect();
  void Save();
  void RestoreWarning();
  void Restore();
  void Authenticate();

  void SetUIState(UIState state);
  // The session read a record: the summary and the restore button.
  void ShowRecord(const SaveData& record);
  void ShowRestored();

 private:
  bool cloudSaveEnabled = false;
};

// The current local date and time as the record and the slot's description show it.
std::string LocalDateTimeText();

}  // namespace velquor
