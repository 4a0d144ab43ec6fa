/*
 * Keeps each named slot as a .slot file beside a .description file in one folder. Requests do
 * their file work inside the call that makes them and queue only the outcome, which BeginFrame
 * later hands to the caller's handler. Signing in comes first and takes effect when its completion
 * runs. Opening a slot then settles competing copies and yields the metadata that reading and
 * committing require.
 */
#include "platform/cloud/SavedGames.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/runtime/Device.hpp"

namespace vq {

namespace {
constexpr std::string_view kSlotExtension = ".slot";
constexpr std::string_view kDescriptionExtension = ".description";
constexpr std::size_t kMaxSlotName = 64;

// A saved game is a few hundred bytes; anything past this is not one of ours, and is
// not read into memory.
constexpr std::uintmax_t kMaxSlotBytes = 1 << 20;

// Reads a whole file; `ok` tells an empty file from a failed read. A missing path already fails at
// the size query. A file of exactly 1048576 bytes passes, and one byte more is refused before it
// is opened.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path, bool& ok) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  ok = !ec && size <= kMaxSlotBytes;
  if (!ok) return {};
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  if (!ok) return {};
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ok = !in.bad();
  return bytes;
}

std::chrono::system_clock::time_point ModifiedAt(const std::filesystem::path& path) {
  std::error_code ec;
  const auto stamp = std::filesystem::last_write_time(path, ec);
  // A missing file gives the clock's epoch, which is what a slot never yet written reports as its
  // lastModified.
  if (ec) return {};
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(stamp));
}
}  // namespace

std::string_view ToString(SignInStatus status) {
  switch (status) {
    case SignInStatus::Success:
      return "Success";
    case SignInStatus::NotAuthenticated:
      return "NotAuthenticated";
    case SignInStatus::InternalError:
      return "InternalError";
  }
  // Reached only by a value outside the enum; without a default case, compilers can warn when a
  // new status is not handled above.
  return "Unknown";
}

std::string_view ToString(SavedGameRequestStatus status) {
  switch (status) {
    case SavedGameRequestStatus::Success:
      return "Success";
    case SavedGameRequestStatus::AuthenticationError:
      return "AuthenticationError";
    case SavedGameRequestStatus::BadInputError:
      return "BadInputError";
    case SavedGameRequestStatus::InternalError:
      return "InternalError";
  }
  return "Unknown";
}

SavedGames::SavedGames(Device& device) : device_(device), folder_(DefaultFolder()) { device_.AddSystem(*this); }

SavedGames::~SavedGames() { device_.RemoveSystem(*this); }

SavedGames& SavedGames::Of(Device& device) { return device.Get<SavedGames>(); }

std::filesystem::path SavedGames::DefaultFolder() {
  // A variable that is set but empty counts as unset, otherwise the path would become relative to
  // the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "velquor" / "cloud";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "velquor" / "cloud";
  return std::filesystem::path("velquor-data") / "cloud";
}

// Accepts 1 to 64 characters; a 65th, a dot or a slash is refused. As no name holds a dot, the
// temporary files of WriteAtomically, which start with one, never match a slot name in Settle.
bool SavedGames::IsValidSlotName(std::string_view name) {
  if (name.empty() || name.size() > kMaxSlotName) return false;
  for (char c : name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

void SavedGames::SetFolder(std::filesystem::path folder) {
  // Setting the same folder again keeps the sign-in. Only the paths are compared, so a link to the
  // same place counts as a change.
  if (folder == folder_) return;
  folder_ = std::move(folder);
  signedIn_ = false;
}

std::filesystem::path SavedGames::SlotPath(std::string_view name) const {
  return folder_ / (std::string(name) + std::string(kSlotExtension));
}

std::filesystem::path SavedGames::DescriptionPath(std::string_view name) const {
  return folder_ / (std::string(name) + std::string(kDescriptionExtension));
}

bool SavedGames::WriteAtomically(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  // A reader (or the sync tool) sees the old file or the new one, never half of one.
  static unsigned counter = 0;
  // The temporary file sits in the target's own folder because a rename cannot cross file systems.
  // Process id and counter keep names apart: the first write of "A.slot" by process 4242 goes to
  // ".A.slot.tmp-4242-1".
  std::filesystem::path temp = path.parent_path() / ("." + path.filename().string() + ".tmp-" +
                                                     std::to_string(::getpid()) + "-" + std::to_string(++counter));
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) return false;
  // The data must reach the disk before the rename, or a power cut could leave the new name on
  // incomplete contents. An empty write skips fwrite, as its data pointer may be null.
  const bool written =
      (size == 0 || std::fwrite(data, 1, size, file) == size) && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
  // Closed even after a failed write, so the handle is not leaked; a failing close also counts as
  // a failed write.
  const bool closed = std::fclose(file) == 0;
  std::error_code ec;
  if (!written || !closed) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

void SavedGames::Authenticate(SignInHandler handler) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // Writing a small file proves the folder is writable by the same steps a slot write takes.
  const std::filesystem::path probe = folder_ / ".velquor-sign-in";
  const std::uint8_t mark = '1';
  bool writable = !ec && WriteAtomically(probe, &mark, 1);
  std::filesystem::remove(probe, ec);
  if (!writable) device_.log().Warning("Saved games: the folder {} cannot be written", folder_.string());
  Later([this, writable, handler = std::move(handler)] {
    // Set on delivery, so a first sign-in does not help requests made before the next BeginFrame.
    // A failed attempt also ends an earlier sign-in.
    signedIn_ = writable;
    if (handler) handler(writable ? SignInStatus::Success : SignInStatus::NotAuthenticated);
  });
}

// Makes the slot file hold the newest copy, then fills `out`. With the slot saved at 10:00 and a
// conflict copy at 10:05, the copy's bytes replace the slot's. That write gives the slot a fresh
// time, so the next open normally finds it newest and copies nothing.
SavedGameRequestStatus SavedGames::Settle(std::string_view name, SavedGameMetadata& out) {
  out.filename = std::string(name);
  const std::filesystem::path slot = SlotPath(name);
  // A sync tool keeps both sides of a conflict, under names such as
  // "VelquorSave.sync-conflict-....slot" or "VelquorSave (conflicted copy ...).slot".
  std::filesystem::path newest;
  std::chrono::system_clock::time_point newestTime{};
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string file = it->path().filename().string();
    if (!file.starts_with(name) || !file.ends_with(kSlotExtension)) continue;
    const auto when = ModifiedAt(it->path());
    // On equal times the slot itself wins whatever order the folder is listed in, which avoids a
    // needless rewrite.
    if (newest.empty() || when > newestTime || (when == newestTime && it->path() == slot)) {
      newest = it->path();
      newestTime = when;
    }
  }
  // A listing that broke off may have missed the newest copy, so nothing is overwritten on the
  // strength of it.
  if (ec) {
    device_.log().Warning("Saved games: the folder {} cannot be read: {}", folder_.string(), ec.message());
    return SavedGameRequestStatus::InternalError;
  }
  if (!newest.empty() && newest != slot) {
    bool ok = false;
    const std::vector<std::uint8_t> winner = ReadFile(newest, ok);
    if (!ok || !WriteAtomically(slot, winner.data(), winner.size())) return SavedGameRequestStatus::InternalError;
    device_.log().Info("Saved games: {} was the most recently saved copy of \"{}\"", newest.filename().string(), name);
  }
  bool ok = false;
  // The result in `ok` is not checked: a slot without a readable description still opens, with an
  // empty one.
  const std::vector<std::uint8_t> description = ReadFile(DescriptionPath(name), ok);
  out.description.assign(description.begin(), description.end());
  out.lastModified = ModifiedAt(slot);
  out.isOpen = true;
  return SavedGameRequestStatus::Success;
}

void SavedGames::OpenWithAutomaticConflictResolution(std::string_view name, DataSource /*source*/,
                                                     ConflictResolutionStrategy /*strategy*/, OpenHandler handler) {
  // Every copy here is read from the folder itself (there is no cache), and the most
  // recently saved copy always wins.
  SavedGameMetadata game;
  SavedGameRequestStatus status = SavedGameRequestStatus::Success;
  if (!signedIn_) {
    status = SavedGameRequestStatus::AuthenticationError;
  } else if (!IsValidSlotName(name)) {
    device_.log().Error("Saved games: \"{}\" is not a slot name (letters, digits, '-' and '_' only)", name);
    status = SavedGameRequestStatus::BadInputError;
  } else {
    status = Settle(name, game);
  }
  // The lambda owns its copies, since the caller's name and handler may be gone by the next frame.
  Later([status, game = std::move(game), handler = std::move(handler)] {
    if (handler) handler(status, game);
  });
}

void SavedGames::ReadBinaryData(const SavedGameMetadata& game, ReadHandler handler) {
  SavedGameRequestStatus status = SavedGameRequestStatus::Success;
  std::vector<std::uint8_t> bytes;
  if (!signedIn_) {
    status = SavedGameRequestStatus::AuthenticationError;
  } else if (!game.isOpen || !IsValidSlotName(game.filename)) {
    // The metadata comes back from the caller, so its name is checked again before it becomes a
    // path.
    status = SavedGameRequestStatus::BadInputError;
  } else {
    std::error_code ec;
    const std::filesystem::path slot = SlotPath(game.filename);
    // Opening a new slot creates no file, so a missing one reads as Success with no bytes.
    if (std::filesystem::exists(slot, ec)) {
      bool ok = false;
      bytes = ReadFile(slot, ok);
      if (!ok) {
        device_.log().Warning("Saved games: \"{}\" cannot be read (or is far larger than a saved game)", game.filename);
        status = SavedGameRequestStatus::InternalError;
      }
    }
  }
  Later([status, bytes = std::move(bytes), handler = std::move(handler)] {
    if (handler) handler(status, bytes);
  });
}

void SavedGames::CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                              std::vector<std::uint8_t> data, CommitHandler handler) {
  SavedGameRequestStatus status = SavedGameRequestStatus::Success;
  SavedGameMetadata written = game;
  if (!signedIn_) {
    status = SavedGameRequestStatus::AuthenticationError;
  } else if (!game.isOpen || !IsValidSlotName(game.filename)) {
    status = SavedGameRequestStatus::BadInputError;
  } else {
    const auto* text = reinterpret_cast<const std::uint8_t*>(update.description.data());
    // The slot goes first; if that fails, the description is left alone. On either failure the
    // handler gets the metadata as it was passed in.
    if (!WriteAtomically(SlotPath(game.filename), data.data(), data.size()) ||
        !WriteAtomically(DescriptionPath(game.filename), text, update.description.size())) {
      device_.log().Warning("Saved games: \"{}\" could not be written in {}", game.filename, folder_.string());
      status = SavedGameRequestStatus::InternalError;
    } else {
      written.description = update.description;
      written.lastModified = ModifiedAt(SlotPath(game.filename));
    }
  }
  Later([status, written = std::move(written), handler = std::move(handler)] {
    if (handler) handler(status, written);
  });
}

void SavedGames::BeginFrame() {
  // Completions queued during this delivery (a handler that opens the slot again) wait
  // for the next frame.
  delivering_.swap(pending_);
  // The swap has already emptied pending_, so handlers can queue more work without disturbing this
  // loop.
  for (auto& completion : delivering_) completion();
  delivering_.clear();
}

}  // namespace vq
