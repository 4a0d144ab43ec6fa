#pragma once
// A device's preferences: a persistent store of 32-bit integers and strings by key,
// in one SQLite file in the user's data folder. Every write goes to disk at once (the
// game never asks for a flush). Keys are case-sensitive and travel as bound query
// parameters, never as SQL text.
//
// Player data is never thrown away: a file that cannot be read as a store (damaged,
// cut short, overwritten, or a folder in its place), or one left empty, is moved aside
// (kept next to it, renamed) with a line, and the store starts again from its last
// good copy: a second file (`kLastGoodSuffix`) written with SQLite's backup API after
// each committed change, and after each healthy open, through a temporary file and a
// rename, so it is always whole. Only without a good copy does a fresh store start.
// When no file can be opened at all, or the file cannot be written (a read-only
// folder), the store keeps its values in memory for the run and says so once; a file
// that can be read starts the run with its values.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vq {

class Device;

class PreferencesStore {
 public:
  explicit PreferencesStore(Device& device);
  ~PreferencesStore();
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;

  static PreferencesStore& Of(Device& device);

  // Groups the writes made while it lives into one all-or-nothing change on disk: a
  // run killed in the middle leaves the file as it was before the scope. Scopes nest
  // (the outermost one commits); with no file open the writes go on as they would.
  class Transaction {
   public:
    explicit Transaction(PreferencesStore& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    PreferencesStore& store_;
  };

  // The file's name inside the data folder, and its last good copy's beside it.
  static constexpr const char* kFileName = "preferences.sqlite3";
  static constexpr const char* kLastGoodSuffix = ".last-good";
  // The user's data folder for the game: $XDG_DATA_HOME/velquor, else
  // $HOME/.local/share/velquor, else ./velquor-data.
  static std::filesystem::path DefaultFolder();

  // Opens (creating when needed) the store in `folder`; false when it had to fall
  // back to memory. Opening again closes the previous file.
  bool Open(const std::filesystem::path& folder);
  // A store kept in memory for this run only (tests, and runs that must leave the
  // player's own store alone).
  void OpenInMemory();
  bool persistent() const { return persistent_; }
  const std::filesystem::path& path() const { return path_; }

  int GetInt(std::string_view key, int defaultValue) const;
  void SetInt(std::string_view key, int value);
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  // Yes/no values are stored as 1 or 0 and read as yes only when equal to 1.
  bool GetFlag(std::string_view key, bool defaultValue) const { return GetInt(key, defaultValue ? 1 : 0) == 1; }
  void SetFlag(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }

 private:
  enum class Kind : int { Int = 0, String = 1 };
  struct Row {
    Kind kind;
    std::int64_t number;
    std::string text;
  };
  bool OpenFile(const std::filesystem::path& file);
  bool CanWrite();
  // A store in memory for this run, starting from a copy of `copyFrom` when given.
  void OpenMemory(const std::filesystem::path& copyFrom);
  std::filesystem::path AsideName() const;
  std::filesystem::path LastGoodPath() const;
  // Sets the store's file aside (kept, renamed) and starts again from its last good
  // copy, or afresh; `what` says what was wrong with it.
  bool RecoverFrom(std::string_view what);
  // Writes the last good copy of the open file (after a committed change).
  void SaveLastGood();
  void Close();
  bool Prepare();
  std::optional<Row> Read(std::string_view key) const;
  void Write(std::string_view key, Kind kind, std::int64_t number, std::string_view text);

  Device& device_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  std::filesystem::path path_;
  bool persistent_ = false;
  int transactionDepth_ = 0;
  bool inTransaction_ = false;  // the outermost scope began one on the open file
};

}  // namespace vq
