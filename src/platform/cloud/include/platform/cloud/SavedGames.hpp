#pragma once
// The saved-games service: named slots kept as files in one folder. A folder that the
// player's own sync tool keeps in step across machines makes it a real cloud; our side
// only has to write each slot atomically and to settle the conflicting copies such
// tools leave behind.
//
// Signing in succeeds when the folder can be reached and written. Every request
// completes on the main thread on a later frame (at the start of the next frame the
// device steps), never inside the call that made it, as a platform service would.
//
// Slot names come from the game, never from outside: a name that is not plain letters,
// digits, '-' and '_' is refused (BadInputError), so no path can leave the folder.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/DeviceSystem.hpp"

namespace vq {

class Device;

enum class SignInStatus { Success, NotAuthenticated, InternalError };
enum class SavedGameRequestStatus { Success, AuthenticationError, BadInputError, InternalError };
enum class DataSource { ReadCacheOrNetwork, ReadNetworkOnly };
enum class ConflictResolutionStrategy { UseLongestPlaytime, UseMostRecentlySaved };

std::string_view ToString(SignInStatus status);
std::string_view ToString(SavedGameRequestStatus status);

struct SavedGameMetadata {
  std::string filename;  // the slot's name
  std::string description;
  std::chrono::system_clock::time_point lastModified{};
  bool isOpen = false;
};

struct SavedGameMetadataUpdate {
  std::string description;
};

class SavedGames : public DeviceSystem {
 public:
  using SignInHandler = std::function<void(SignInStatus)>;
  using OpenHandler = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;
  using ReadHandler = std::function<void(SavedGameRequestStatus, const std::vector<std::uint8_t>&)>;
  using CommitHandler = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;

  explicit SavedGames(Device& device);
  ~SavedGames() override;
  SavedGames(const SavedGames&) = delete;
  SavedGames& operator=(const SavedGames&) = delete;

  static SavedGames& Of(Device& device);
  // The folder in the user's data folder: $XDG_DATA_HOME/velquor/cloud, else
  // $HOME/.local/share/velquor/cloud, else ./velquor-data/cloud.
  static std::filesystem::path DefaultFolder();
  // A slot name the service accepts.
  static bool IsValidSlotName(std::string_view name);

  // Where the slots live; signs out when it changes.
  void SetFolder(std::filesystem::path folder);
  const std::filesystem::path& folder() const { return folder_; }

  void Authenticate(SignInHandler handler);
  bool IsAuthenticated() const { return signedIn_; }
  void SignOut() { signedIn_ = false; }

  // Opens the slot `name` (made empty when new). Conflicting copies left by a sync tool
  // are settled by `strategy`: the most recently saved copy becomes the slot (the
  // others stay in the folder, untouched).
  void OpenWithAutomaticConflictResolution(std::string_view name, DataSource source,
                                           ConflictResolutionStrategy strategy, OpenHandler handler);
  void ReadBinaryData(const SavedGameMetadata& game, ReadHandler handler);
  void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                    std::vector<std::uint8_t> data, CommitHandler handler);

  // Requests whose completion has not been delivered yet.
  std::size_t pendingCount() const { return pending_.size(); }

  void BeginFrame() override;

 private:
  void Later(std::function<void()> completion) { pending_.push_back(std::move(completion)); }
  std::filesystem::path SlotPath(std::string_view name) const;
  std::filesystem::path DescriptionPath(std::string_view name) const;
  SavedGameRequestStatus Settle(std::string_view name, SavedGameMetadata& out);
  bool WriteAtomically(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);

  Device& device_;
  std::filesystem::path folder_;
  bool signedIn_ = false;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> delivering_;
};

}  // namespace vq
