// A transaction scope: its writes reach the file together when the outermost scope
// ends, another reader of the file sees none of them before, and a store kept in
// memory takes the scope as if it were not there.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "support/TempFolder.hpp"

namespace vq {
namespace {

namespace fs = std::filesystem;

// What another process reading the file would find for `key` (-1: no such row).
int ReadFromOutside(const fs::path& file, const char* key) {
  sqlite3* db = nullptr;
  int value = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT number FROM preferences WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(s, 1, key, -1, SQLITE_TRANSIENT);
      if (sqlite3_step(s) == SQLITE_ROW) value = sqlite3_column_int(s, 0);
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return value;
}

TEST(PreferencesTransaction, NestedScopesReachTheFileTogetherWhenTheOutermostEnds) {
  const fs::path folder = vqtest::TestRunFolder() / ("velquor-prefs-tx-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  {
    Device dev;
    dev.log().SetEcho(false);
    PreferencesStore& store = dev.Get<PreferencesStore>();
    ASSERT_TRUE(store.Open(folder));
    const fs::path file = folder / PreferencesStore::kFileName;
    store.SetInt("Money", 100);
    {
      const PreferencesStore::Transaction outer(store);
      store.SetInt("Money", 40);
      {
        const PreferencesStore::Transaction inner(store);
        store.SetInt("RedisBought", 1);
      }
      // The device reads its own writes; the file still holds the old state.
      EXPECT_EQ(store.GetInt("Money", 0), 40);
      EXPECT_EQ(store.GetInt("RedisBought", 0), 1);
      EXPECT_EQ(ReadFromOutside(file, "Money"), 100);
      EXPECT_EQ(ReadFromOutside(file, "RedisBought"), -1);
    }
    EXPECT_EQ(ReadFromOutside(file, "Money"), 40);
    EXPECT_EQ(ReadFromOutside(file, "RedisBought"), 1);
    // A later write outside any scope goes straight to the file again.
    store.SetInt("Money", 10);
    EXPECT_EQ(ReadFromOutside(file, "Money"), 10);
  }
  fs::remove_all(folder);
}

TEST(PreferencesTransaction, AStoreInMemoryTakesTheScopeAsIfItWereNotThere) {
  Device dev;
  dev.log().SetEcho(false);
  PreferencesStore& store = dev.Get<PreferencesStore>();
  store.OpenInMemory();
  {
    const PreferencesStore::Transaction scope(store);
    store.SetInt("Money", 5);
  }
  EXPECT_EQ(store.GetInt("Money", 0), 5);
  for (const auto& e : dev.log().entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
}

}  // namespace
}  // namespace vq
