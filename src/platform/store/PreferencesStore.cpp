/*
 * Keeps integer and string settings by key in one SQLite table, and keeps a run going when its
 * file cannot be used. Opening prefers the file on disk, may rebuild it from the last good copy,
 * and falls back to a database in memory that ends with the run. Reads and writes share two
 * prepared statements, made when a database opens and finalized before it closes. A write outside
 * a scope, or the commit of the outermost scope, refreshes the last good copy, but only while the
 * store is marked persistent.
 */
#include "platform/store/PreferencesStore.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <system_error>

#include "platform/runtime/Device.hpp"

namespace vq {

namespace {
// Runs at every open, so it must leave an existing table alone. A row holds one kind of value: an
// Int fills number and leaves text empty, a String fills text and leaves number at 0.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS preferences ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " number INTEGER NOT NULL DEFAULT 0,"
    " text TEXT NOT NULL DEFAULT '')";
constexpr const char* kSelect = "SELECT kind, number, text FROM preferences WHERE key = ?1";
// The kind is replaced along with the values: a key set as an Int and later as a String becomes a
// String, and GetInt then returns its default.
constexpr const char* kUpsert =
    "INSERT INTO preferences (key, kind, number, text) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, number = excluded.number, text = excluded.text";
}  // namespace

PreferencesStore::PreferencesStore(Device& device) : device_(device) {}
PreferencesStore::~PreferencesStore() { Close(); }

PreferencesStore& PreferencesStore::Of(Device& device) {
  PreferencesStore& store = device.Get<PreferencesStore>();
  // Opens on first use only. A store that is already open, on disk or in memory, stays as it is.
  if (!store.db_) store.Open(DefaultFolder());
  return store;
}

// An environment variable that is set but empty counts as unset. With neither one usable, the
// folder is relative to the working directory.
std::filesystem::path PreferencesStore::DefaultFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "velquor";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "velquor";
  return std::filesystem::path("velquor-data");
}

// Scopes nest by counting, and only the outermost talks to SQLite. With two nested scopes the
// depth goes 0, 1, 2 and back to 1, 0: BEGIN runs on the first step and COMMIT on the last. The
// count rises even without a database, because the destructor lowers it regardless.
PreferencesStore::Transaction::Transaction(PreferencesStore& store) : store_(store) {
  if (store_.transactionDepth_++ > 0 || !store_.db_) return;
  char* error = nullptr;
  // IMMEDIATE takes the write lock here, so a competing writer shows up at the start of the scope
  // and not at some write inside it.
  store_.inTransaction_ = sqlite3_exec(store_.db_, "BEGIN IMMEDIATE", nullptr, nullptr, &error) == SQLITE_OK;
  if (!store_.inTransaction_) {
    // The writes still happen, one by one, as they would without a scope.
    store_.device_.log().Error("Preferences: a change could not begin as one: {}", error ? error : "unknown");
  }
  sqlite3_free(error);
}

PreferencesStore::Transaction::~Transaction() {
  if (--store_.transactionDepth_ > 0 || !store_.inTransaction_) return;
  store_.inTransaction_ = false;
  if (!store_.db_) return;
  char* error = nullptr;
  if (sqlite3_exec(store_.db_, "COMMIT", nullptr, nullptr, &error) != SQLITE_OK) {
    store_.device_.log().Error("Preferences: a change could not be saved: {}", error ? error : "unknown");
    // A failed COMMIT can leave the transaction open, and later writes would then silently join
    // it.
    sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
  } else {
    // Must follow the commit: SQLite refuses to back up from a connection that is in the middle of
    // a write transaction.
    store_.SaveLastGood();
  }
  sqlite3_free(error);
}

void PreferencesStore::Close() {
  // Closing inside a scope ends it: SQLite keeps nothing that was not committed.
  inTransaction_ = false;
  // Statements go first, since sqlite3_close refuses to close a connection that still has
  // unfinalized ones.
  if (select_) sqlite3_finalize(select_);
  if (upsert_) sqlite3_finalize(upsert_);
  select_ = upsert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  persistent_ = false;
}

bool PreferencesStore::Prepare() {
  char* error = nullptr;
  if (sqlite3_exec(db_, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
    device_.log().Error("Preferences: the store could not be set up: {}", error ? error : "unknown error");
    sqlite3_free(error);
    return false;
  }
  // The table has to exist by now, because SQLite resolves table names while preparing. If either
  // statement fails it stays null, which Read and Write check before use.
  if (sqlite3_prepare_v2(db_, kSelect, -1, &select_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, kUpsert, -1, &upsert_, nullptr) != SQLITE_OK) {
    device_.log().Error("Preferences: the store could not be read: {}", sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

bool PreferencesStore::OpenFile(const std::filesystem::path& file) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails, and it still has to be
    // closed.
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  // A damaged file is found now, not halfway through a round.
  char* error = nullptr;
  const bool healthy = sqlite3_exec(db_, "PRAGMA quick_check", nullptr, nullptr, &error) == SQLITE_OK;
  sqlite3_free(error);
  if (!healthy || !Prepare()) {
    Close();
    return false;
  }
  return true;
}

bool PreferencesStore::CanWrite() {
  // SQLite may open a write-protected file read-only although read-write was asked for, so a
  // successful open does not prove this.
  if (sqlite3_db_readonly(db_, "main") == 1) return false;
  // A file that opens for writing may still refuse the first write (a read-only
  // folder has no room for the journal): write a row and take it back, so the
  // player hears now rather than at every save.
  const bool wrote = sqlite3_exec(db_,
                                  "BEGIN IMMEDIATE;"
                                  "INSERT OR REPLACE INTO preferences (key, kind, number, text) VALUES ('', 0, 0, '');",
                                  nullptr, nullptr, nullptr) == SQLITE_OK;
  // Needed after a failure as well: if the INSERT fails, the BEGIN before it has already opened a
  // transaction.
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return wrote;
}

void PreferencesStore::OpenMemory(const std::filesystem::path& copyFrom) {
  sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (!copyFrom.empty()) {
    // The run starts from what the player had, even though it cannot be kept.
    sqlite3* source = nullptr;
    if (sqlite3_open_v2(copyFrom.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      // The backup replaces the whole content of the memory database, table included, so Prepare
      // has to come after it. Prepare creates the table itself when nothing was copied.
      if (sqlite3_backup* copy = sqlite3_backup_init(db_, "main", source, "main")) {
        sqlite3_backup_step(copy, -1);
        sqlite3_backup_finish(copy);
      }
    }
    sqlite3_close(source);
  }
  Prepare();
  persistent_ = false;
}

void PreferencesStore::OpenInMemory() {
  Close();
  path_.clear();
  OpenMemory({});
}

std::filesystem::path PreferencesStore::AsideName() const {
  const auto stamp =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::filesystem::path base = path_;
  // With a stamp of 100 the suffix is ".unreadable-100", then ".unreadable-100-2", then
  // ".unreadable-100-3". Each try starts again from base, so the numbers do not pile up.
  base += fmt::format(".unreadable-{}", stamp);
  // Two damaged files within one second each keep their own copy.
  std::filesystem::path aside = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
    aside = base;
    aside += fmt::format("-{}", n);
  }
  return aside;
}

std::filesystem::path PreferencesStore::LastGoodPath() const {
  std::filesystem::path copy = path_;
  copy += kLastGoodSuffix;
  return copy;
}

void PreferencesStore::SaveLastGood() {
  // A store in memory must not replace the copy on disk, which may be the only good one left.
  if (!db_ || !persistent_) return;
  // Written beside it and renamed over the old copy: a run killed halfway leaves the
  // old copy whole.
  std::filesystem::path temporary = LastGoodPath();
  temporary += ".new";
  std::error_code ec;
  std::filesystem::remove(temporary, ec);
  sqlite3* copy = nullptr;
  bool done =
      sqlite3_open_v2(temporary.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  if (done) {
    // No journal and no waiting for the disk: the copy is a new file nobody reads until
    // the rename, and the store itself is synced as ever, so a change costs a copy of a
    // few pages and not two more syncs.
    sqlite3_exec(copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
    done = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    // The call stands before "&& done" so that it runs even after a failed step; the close below
    // is ordered the same way. Finishing a null backup is harmless.
    done = sqlite3_backup_finish(backup) == SQLITE_OK && done;
  }
  done = sqlite3_close(copy) == SQLITE_OK && done;
  if (done) std::filesystem::rename(temporary, LastGoodPath(), ec);
  if (!done || ec) {
    std::filesystem::remove(temporary, ec);
    device_.log().Warning("Preferences: the last good copy of {} could not be written", path_.string());
  }
}

// Moves the file at path_ aside, then tries the last good copy, then a new store. Returns true
// with a writable, persistent store open. On false no database is open, and the caller must
// provide one.
bool PreferencesStore::RecoverFrom(std::string_view what) {
  std::error_code ec;
  // Keep the damaged file for the player (or a support request).
  const std::filesystem::path aside = AsideName();
  std::filesystem::rename(path_, aside, ec);
  if (ec) return false;
  const std::filesystem::path lastGood = LastGoodPath();
  if (std::filesystem::is_regular_file(lastGood, ec)) {
    std::filesystem::copy_file(lastGood, path_, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec && OpenFile(path_) && CanWrite()) {
      device_.log().Error("Preferences: {} {}; it was kept as {}, and the store starts again from its last good copy",
                          path_.string(), what, aside.string());
      persistent_ = true;
      return true;
    }
    // The restored file is removed too, so that the new store below does not open the same content
    // again.
    Close();
    std::filesystem::remove(path_, ec);
  }
  device_.log().Error("Preferences: {} {}; it was kept as {} and a new store begins", path_.string(), what,
                      aside.string());
  if (OpenFile(path_) && CanWrite()) {
    persistent_ = true;
    return true;
  }
  Close();
  return false;
}

bool PreferencesStore::Open(const std::filesystem::path& folder) {
  Close();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  path_ = folder / kFileName;
  const bool existed = std::filesystem::exists(path_, ec);
  // An empty file holds nothing of what was there: cut short, it is damaged too.
  const bool empty =
      existed && std::filesystem::is_regular_file(path_, ec) && std::filesystem::file_size(path_, ec) == 0 && !ec;
  // SQLite accepts a zero-byte file as a new, empty database, so OpenFile would succeed and
  // SaveLastGood would then overwrite the good copy with nothing. This check has to come before
  // both.
  if (empty && std::filesystem::exists(LastGoodPath(), ec)) {
    if (RecoverFrom("was empty")) return true;
  } else if (empty) {
    device_.log().Warning("Preferences: {} was empty (earlier settings and progress are gone); a new store begins",
                          path_.string());
  }
  if (OpenFile(path_)) {
    if (CanWrite()) {
      persistent_ = true;
      SaveLastGood();
      return true;
    }
    Close();
    device_.log().Error(
        "Preferences: {} cannot be written; settings and progress are read from it but will not be kept after this run",
        path_.string());
    // Close leaves path_ in place, so the file can still be read as the source. A file that was
    // not there before this call has nothing to copy.
    OpenMemory(existed ? path_ : std::filesystem::path());
    return false;
  }
  if (std::filesystem::exists(path_, ec) && RecoverFrom("could not be read as a store")) return true;
  device_.log().Error("Preferences: no store could be opened in {}; settings and progress last only for this run",
                      folder.string());
  OpenMemory({});
  return false;
}

std::optional<PreferencesStore::Row> PreferencesStore::Read(std::string_view key) const {
  if (!select_) return std::nullopt;
  sqlite3_reset(select_);
  sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  std::optional<Row> row;
  if (sqlite3_step(select_) == SQLITE_ROW) {
    // The text belongs to the statement and is valid only until the reset below, so it is copied
    // into the row first.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 2));
    row = Row{static_cast<Kind>(sqlite3_column_int(select_, 0)), sqlite3_column_int64(select_, 1),
              text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(select_, 2))) : std::string()};
  }
  // A SELECT left on its row would keep its read lock on the database.
  sqlite3_reset(select_);
  return row;
}

void PreferencesStore::Write(std::string_view key, Kind kind, std::int64_t number, std::string_view text) {
  if (!upsert_) return;
  sqlite3_reset(upsert_);
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(upsert_, 2, static_cast<int>(kind));
  sqlite3_bind_int64(upsert_, 3, number);
  sqlite3_bind_text(upsert_, 4, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  // An upsert returns no rows, so success is SQLITE_DONE, not SQLITE_ROW.
  const bool written = sqlite3_step(upsert_) == SQLITE_DONE;
  if (!written) device_.log().Error("Preferences: \"{}\" could not be written: {}", key, sqlite3_errmsg(db_));
  sqlite3_reset(upsert_);
  // Outside a scope each write is a change of its own, committed now.
  if (written && transactionDepth_ == 0) SaveLastGood();
}

int PreferencesStore::GetInt(std::string_view key, int defaultValue) const {
  const auto row = Read(key);
  // A key stored as the other kind counts as absent and is not converted. GetString does the same.
  if (!row || row->kind != Kind::Int) return defaultValue;
  return static_cast<int>(row->number);
}

void PreferencesStore::SetInt(std::string_view key, int value) { Write(key, Kind::Int, value, ""); }

std::string PreferencesStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto row = Read(key);
  if (!row || row->kind != Kind::String) return std::string(defaultValue);
  return row->text;
}

void PreferencesStore::SetString(std::string_view key, std::string_view value) { Write(key, Kind::String, 0, value); }

// True for either kind, so a key can exist while GetInt or GetString still returns the default.
bool PreferencesStore::HasKey(std::string_view key) const { return Read(key).has_value(); }

}  // namespace vq
