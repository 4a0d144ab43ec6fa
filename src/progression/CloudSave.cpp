/*
 * Keeps a copy of the player's progress in one cloud slot and brings it back on request.
 * CloudSession does the work and CloudSave is the panel that forwards its buttons and shows the
 * result. Saving and loading both go through SaveManager, which opens the slot; the callback then
 * writes or reads, and a finished write is followed by a read. Reading only fills saveData_ and
 * the summary: local progress changes in Restore alone, which needs a record read beforehand.
 */
#include "progression/CloudSave.hpp"

#include <algorithm>
#include <ctime>

#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "progression/LanguageManager.hpp"
#include "progression/PlayerSelect.hpp"
#include "progression/SkinInfo.hpp"
#include "progression/WalletAccess.hpp"

namespace velquor {

namespace {
constexpr const char* kEnabledKey = "CloudSaveEnabled";
constexpr const char* kSelectedSkinKey = "SelectedSkin";
constexpr const char* kNameKey = "PlayerName";
constexpr const char* kDefaultName = "Player";
// A skin named "Red" is stored under "RedisBought". PlayerSelect builds the same key, and the two
// must stay alike or a restored skin will not count as owned.
std::string BoughtKey(std::string_view skin) { return std::string(skin) + "isBought"; }
}  // namespace

std::string LocalDateTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The format gives 19 characters for a four-digit year, so 32 bytes leave room for the
  // terminator.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// ---------------------------------------------------------------- the session

CloudSession& CloudSession::Of(vq::Device& device) { return device.Get<CloudSession>(); }

// Looked up at each use instead of being kept, because a network callback can arrive when there is
// no panel; callers test for null and skip the display.
CloudSave* CloudSession::panel() const { return device_.Get<vq::InstanceSlot<CloudSave>>().ref.get(); }

bool CloudSession::signedIn() const { return vq::SavedGames::Of(device_).IsAuthenticated(); }

void CloudSession::CloudSaveEnabled(bool value) { vq::PreferencesStore::Of(device_).SetFlag(kEnabledKey, value); }

void CloudSession::Authenticate() {
  // Only one sign-in runs at a time; a second call while the first is waiting does nothing.
  if (connectInProgress_) return;
  connectInProgress_ = true;
  vq::SavedGames::Of(device_).Authenticate([this](vq::SignInStatus status) {
    vq::Device::Scope scope(device_);
    // Cleared before the status is looked at, so that a failed sign-in can be tried again.
    connectInProgress_ = false;
    if (status != vq::SignInStatus::Success) {
      if (CloudSave* p = panel()) p->SetUIState(CloudSave::UIState::Disconnected);
      device_.log().Warning("{}", vq::ToString(status));
      return;
    }
    CloudSaveEnabled(true);
    if (CloudSave* p = panel()) p->SetUIState(CloudSave::UIState::Connected);
    // Fills the summary right after sign-in. If SavePending is set, OnSavedGameDataRead turns this
    // load into a save.
    SaveManager(Action::Load);
  });
}

// Works as a switch: signed in, it signs out and remembers that cloud saving is off, so the next
// CloudSave::Start does not sign in by itself; signed out, it starts a sign-in unless one is
// already running.
void CloudSession::Connect() {
  if (signedIn()) {
    vq::SavedGames::Of(device_).SignOut();
    CloudSaveEnabled(false);
    if (CloudSave* p = panel()) p->SetUIState(CloudSave::UIState::Disconnected);
  } else if (!connectInProgress_) {
    Authenticate();
  }
}

void CloudSession::SaveManager(Action value) {
  // The callback takes no action of its own but reads action_ when the slot has opened, so this
  // must be set before the request goes out.
  action_ = value;
  OpenSavedGame();
}

void CloudSession::OpenSavedGame() {
  // The slot is read from the network, not from a local cache, and if two versions of it conflict
  // the most recently saved one wins without asking the player.
  vq::SavedGames::Of(device_).OpenWithAutomaticConflictResolution(
      kSlotName, vq::DataSource::ReadNetworkOnly, vq::ConflictResolutionStrategy::UseMostRecentlySaved,
      [this](vq::SavedGameRequestStatus status, const vq::SavedGameMetadata& game) {
        vq::Device::Scope scope(device_);
        OnSavedGameOpened(status, game);
      });
}

void CloudSession::OnSavedGameOpened(vq::SavedGameRequestStatus status, const vq::SavedGameMetadata& game) {
  if (status != vq::SavedGameRequestStatus::Success) {
    device_.log().Warning("{}", vq::ToString(status));
    return;
  }
  if (action_ == Action::Save)
    SaveGame(game);
  else
    LoadGameData(game);
  device_.log().Info("Success opening saved game");
}

void CloudSession::LoadGameData(const vq::SavedGameMetadata& game) {
  vq::SavedGames::Of(device_).ReadBinaryData(
      game, [this](vq::SavedGameRequestStatus status, const std::vector<std::uint8_t>& data) {
        vq::Device::Scope scope(device_);
        OnSavedGameDataRead(status, data);
      });
}

void CloudSession::OnSavedGameDataRead(vq::SavedGameRequestStatus status, const std::vector<std::uint8_t>& data) {
  if (status != vq::SavedGameRequestStatus::Success) {
    device_.log().Warning("{}", vq::ToString(status));
    return;
  }
  const std::string text(data.begin(), data.end());
  // An empty slot, or a save that is waiting, makes the device's progress the one to keep: it is
  // written instead of reading the slot. The sequence ends by itself, because Save clears
  // SavePending and the load after the write then finds text in the slot.
  if (text.empty() || SavePending) {
    device_.log().Info("No data saved");
    Save();
    return;
  }
  std::string problem;
  std::optional<SaveData> record = SaveData::FromJson(text, problem);
  if (!record) {
    // Whatever the slot holds, the device's own progress stays as it is.
    device_.log().Error("The saved game \"{}\" is not a saved game of ours ({}); nothing was changed", kSlotName,
                        problem);
    return;
  }
  // Replaced only after the whole text has parsed, so a bad slot leaves the previous record in
  // place. hasRecord_ is what lets Restore run.
  saveData_ = std::move(*record);
  hasRecord_ = true;
  if (CloudSave* p = panel()) p->ShowRecord(saveData_);
}

void CloudSession::Save() {
  // Must be cleared before the write: the load that follows it would otherwise see the flag still
  // set and save again, without end.
  SavePending = false;
  vq::PreferencesStore& store = vq::PreferencesStore::Of(device_);
  saveData_.date = LocalDateTimeText();
  saveData_.money = WalletMoney();
  saveData_.unlockedSkins.clear();
  // Free skins count as owned. The garage's models hold the same as the store.
  for (const SkinInfo& skin : SkinInfos())
    if (PlayerSelect::StoredOwnership(device_, skin)) saveData_.unlockedSkins.emplace_back(skin.name);
  saveData_.selectedSkin = store.GetString(kSelectedSkinKey);
  saveData_.unlockedUpgrades = 0;
  const CloudSave* p = panel();
  // The text in the panel's name field goes before the stored name, so a name typed but not yet
  // stored is saved too. Without a panel or field the stored name is used, or "Player" if there is
  // none.
  const vq::InputField* field = p ? p->nameField.get() : nullptr;
  saveData_.playerName = field ? field->text() : store.GetString(kNameKey, kDefaultName);
  SaveManager(Action::Save);
}

void CloudSession::SaveGame(const vq::SavedGameMetadata& game) {
  // Turned into JSON only now that the slot is open, so what is written is saveData_ as it stands
  // at this moment.
  const std::string json = saveData_.ToJson();
  vq::SavedGameMetadataUpdate update{.description = "Saved game at " + LocalDateTimeText()};
  vq::SavedGames::Of(device_).CommitUpdate(
      game, update, std::vector<std::uint8_t>(json.begin(), json.end()),
      [this](vq::SavedGameRequestStatus status, const vq::SavedGameMetadata& written) {
        vq::Device::Scope scope(device_);
        OnSavedGameWritten(status, written);
      });
}

void CloudSession::OnSavedGameWritten(vq::SavedGameRequestStatus status, const vq::SavedGameMetadata&) {
  if (status != vq::SavedGameRequestStatus::Success) {
    device_.log().Warning("{}", vq::ToString(status));
    return;
  }
  device_.log().Info("Saved");
  SaveManager(Action::Load);  // the summary shows what was written
}

void CloudSession::Restore() {
  // Without a record that was really read, the steps below would overwrite the player's progress
  // with whatever saveData_ happens to hold.
  if (!hasRecord_) {
    device_.log().Warning("Nothing to restore: no saved game has been read");
    return;
  }
  // PlayerSelect::TargetIndex below works on vq::Device::Current(), so this device has to be the
  // current one for the whole restore.
  vq::Device::Scope scope(device_);
  vq::PreferencesStore& store = vq::PreferencesStore::Of(device_);
  // The whole record lands as one change: a run cut short keeps the old progress.
  const vq::PreferencesStore::Transaction restore(store);
  SetWalletMoney(saveData_.money);  // never below zero: such a record is refused on reading

  // An empty name in the record becomes "Player". The field is filled without notifying its
  // listeners, since the name is stored explicitly just below.
  const std::string name = saveData_.playerName.empty() ? kDefaultName : saveData_.playerName;
  if (CloudSave* p = panel())
    if (vq::InputField* field = p->nameField.get()) field->SetTextWithoutNotify(name);
  store.SetString(kNameKey, name);

  const auto skins = SkinInfos();
  const auto listed = [&](std::string_view skin) {
    return std::find(saveData_.unlockedSkins.begin(), saveData_.unlockedSkins.end(), skin) !=
           saveData_.unlockedSkins.end();
  };
  PlayerSelect* garage = PlayerSelect::Instance().get();
  for (std::size_t i = 0; i < skins.size(); ++i) {
    const SkinInfo& skin = skins[i];
    // A paid skin follows the record exactly: bought here but not listed, it goes back to 0 and is
    // no longer owned. A free skin that is not listed keeps its stored state, and any listed skin
    // is set to 1.
    bool owned = skin.isFree && PlayerSelect::StoredOwnership(device_, skin);  // a free skin keeps its state
    if (!skin.isFree) store.SetInt(BoughtKey(skin.name), 0);
    if (listed(skin.name)) {
      owned = true;
      store.SetInt(BoughtKey(skin.name), 1);
    }
    // Holder i belongs to skin i, so the garage's models are updated in the same pass and agree
    // with the store at once.
    if (garage && i < garage->skinHolders.size())
      if (SkinHolder* holder = garage->skinHolders[i].get()) holder->isBought = owned;
  }
  for (const std::string& entry : saveData_.unlockedSkins)
    if (std::none_of(skins.begin(), skins.end(), [&](const SkinInfo& s) { return s.name == entry; }))
      device_.log().Warning("The saved game names a skin \"{}\" that the game does not have; it is left out", entry);

  // A selected skin the game no longer has selects the first one.
  const bool known =
      std::any_of(skins.begin(), skins.end(), [&](const SkinInfo& s) { return s.name == saveData_.selectedSkin; });
  // Must be stored before the next step, because both branches read the selection back from the
  // store. With a garage its models also move and the menu model is repainted; without one only
  // the index is set. The skin list must not be empty here.
  store.SetString(kSelectedSkinKey, known ? saveData_.selectedSkin : std::string(skins.front().name));
  if (garage)
    garage->SetSelectedSkin();
  else
    PlayerSelect::TargetIndex() = PlayerSelect::StoredSelection(device_, skins);

  if (CloudSave* p = panel()) p->ShowRestored();
}

// ---------------------------------------------------------------- the panel

vq::Ref<CloudSave>& CloudSave::Instance() { return vq::ClassInstance<CloudSave>(); }

// Refers to the session's flag, not to a member of the panel, so a request made here is still
// there when the panel is gone.
bool& CloudSave::SavePending() { return CloudSession::Of(vq::Device::Current()).SavePending; }

void CloudSave::Start() {
  if (vq::Text* label = connectText.get()) label->text = LanguageManager::Translate("menu_connect");
  CloudSession& session = CloudSession::Of(device());
  // Set by a successful sign-in and cleared by signing out through Connect, so only a player who
  // connected before is signed in automatically.
  cloudSaveEnabled = vq::PreferencesStore::Of(device()).GetFlag(kEnabledKey, false);
  if (session.signedIn()) {
    // Signed in when the game started: show it and read the slot for the summary.
    SetUIState(UIState::Connected);
    session.SaveManager(CloudSession::Action::Load);
  } else if (cloudSaveEnabled) {
    // The folder's own check stands in for the internet check: Authenticate fails
    // plainly when it cannot be reached.
    Authenticate();
  }
}

void CloudSave::Connect() { CloudSession::Of(device()).Connect(); }
void CloudSave::Save() { CloudSession::Of(device()).Save(); }
void CloudSave::Authenticate() { CloudSession::Of(device()).Authenticate(); }
void CloudSave::Restore() { CloudSession::Of(device()).Restore(); }

// Only shows the warning and restores nothing; ShowRestored hides it again once Restore has
// finished.
void CloudSave::RestoreWarning() {
  if (vq::GameObject* warning = restoreWarning.get()) warning->SetActive(true);
}

// Disconnecting also hides the summary and disables the restore button. Connecting leaves both
// alone, because being signed in does not mean a record has been read; ShowRecord changes them
// when one arrives.
void CloudSave::SetUIState(UIState state) {
  if (state == UIState::Disconnected) {
    if (vq::UiImage* image = connect.get()) image->colour = disconnectedColor;
    if (vq::UiImage* image = icon.get()) image->colour = disconnectedIconColor;
    if (vq::Text* label = connectText.get()) label->text = LanguageManager::Translate("menu_connect");
    if (vq::GameObject* o = info.get()) o->SetActive(true);
    if (vq::Text* summary = cloudInfo.get()) summary->gameObject().SetActive(false);
    if (vq::Button* button = restore.get()) button->interactable = false;
  } else {
    if (vq::UiImage* image = connect.get()) image->colour = connectedColor;
    if (vq::UiImage* image = icon.get()) image->colour = disconnectedColor;
    if (vq::Text* label = connectText.get()) label->text = LanguageManager::Translate("menu_connected");
  }
}

void CloudSave::ShowRecord(const SaveData& record) {
  if (vq::GameObject* o = info.get()) o->SetActive(false);
  if (vq::Text* summary = cloudInfo.get()) {
    summary->gameObject().SetActive(true);
    summary->SetLiteralText(LanguageManager::Translate("cloudinfo_date") + " " + record.date + "\n" +
                            LanguageManager::Translate("menu_name") + " " + record.playerName + "\n" +
                            LanguageManager::Translate("cloudinfo_coins") + " " + std::to_string(record.money) + "\n" +
                            LanguageManager::Translate("cloudinfo_skins") + " " +
                            std::to_string(record.unlockedSkins.size()));
  }
  // Restoring becomes possible only here, when the player can see which record would replace the
  // current progress.
  if (vq::Button* button = restore.get()) button->interactable = true;
}

void CloudSave::ShowRestored() {
  if (vq::GameObject* o = restoreComplete.get()) o->SetActive(true);
  if (vq::GameObject* o = restoreWarning.get()) o->SetActive(false);
}

}  // namespace velquor
