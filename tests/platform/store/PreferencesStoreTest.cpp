#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"

namespace vq {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
  fs::path path = fs::temp_directory_path() / ("velquor-prefs-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempFolder() { fs::remove_all(path); }
  ~TempFolder() { fs::remove_all(path); }
};

TEST(PreferencesStore, KeepsIntsAndStringsAcrossRuns) {
  TempFolder folder;
  const std::string tricky = "'); DROP TABLE preferences; --";
  {
    Device dev;
    PreferencesStore& store = dev.Get<PreferencesStore>();
    ASSERT_TRUE(store.Open(folder.path));
    store.SetInt("Money", 1250);
    store.SetString("PlayerName", "Zoë 🚗");
    store.SetString("SelectedSkin", "");
    store.SetInt(tricky, 7);
    store.SetInt("Money", 1300);  // written again: the last value counts
  }
  Device dev;
  PreferencesStore& store = dev.Get<PreferencesStore>();
  ASSERT_TRUE(store.Open(folder.path));
  EXPECT_TRUE(store.persistent());
  EXPECT_EQ(store.GetInt("Money", 0), 1300);
  EXPECT_EQ(store.GetString("PlayerName", "Player"), "Zoë 🚗");
  EXPECT_TRUE(store.HasKey("SelectedSkin"));
  EXPECT_EQ(store.GetString("SelectedSkin", "fallback"), "");
  EXPECT_EQ(store.GetInt(tricky, 0), 7);
  EXPECT_EQ(store.GetInt("money", -1), -1);  // keys are case-sensitive
}

TEST(PreferencesStore, DefaultsForAbsentKeysAndOtherTypesAndStrictFlags) {
  TempFolder folder;
  Device dev;
  PreferencesStore& store = dev.Get<PreferencesStore>();
  ASSERT_TRUE(store.Open(folder.path));
  EXPECT_FALSE(store.HasKey("SavedServers"));
  EXPECT_EQ(store.GetInt("playerAmount", 2), 2);
  EXPECT_EQ(store.GetString("PlayerName", "Player"), "Player");
  EXPECT_EQ(store.GetString("SelectedSkin"), "");
  store.SetString("Music", "1");
  EXPECT_EQ(store.GetInt("Music", 5), 5);  // a string is not an int
  store.SetInt("Shadows", 2);
  EXPECT_FALSE(store.GetFlag("Shadows", true));  // yes only when equal to 1
  store.SetFlag("Shadows", true);
  EXPECT_EQ(store.GetInt("Shadows", 0), 1);
}

TEST(PreferencesStore, AnUnreadableFileIsKeptAsideAndAFreshStoreBegins) {
  TempFolder folder;
  fs::create_directories(folder.path);
  const fs::path file = folder.path / PreferencesStore::kFileName;
  {
    std::ofstream out(file, std::ios::binary);
    out << std::string(4096, '\x5a');
  }
  Device dev;
  PreferencesStore& store = dev.Get<PreferencesStore>();
  EXPECT_TRUE(store.Open(folder.path));
  EXPECT_TRUE(dev.log().Contains(LogLevel::Error, "could not be read as a store"));
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(folder.path))
    if (entry.path().filename().string().find(".unreadable-") != std::string::npos) {
      ++kept;
      EXPECT_EQ(fs::file_size(entry.path()), 4096u);  // the player's old file, untouched
    }
  EXPECT_EQ(kept, 1);
  store.SetInt("Money", 10);
  EXPECT_EQ(store.GetInt("Money", 0), 10);
}

TEST(PreferencesStore, WithNowhereToWriteItLastsForTheRun) {
  TempFolder folder;
  fs::create_directories(folder.path);
  const fs::path blocker = folder.path / "not-a-folder";
  std::ofstream(blocker) << "x";
  Device dev;
  PreferencesStore& store = dev.Get<PreferencesStore>();
  EXPECT_FALSE(store.Open(blocker / "velquor"));
  EXPECT_FALSE(store.persistent());
  EXPECT_TRUE(dev.log().Contains(LogLevel::Error, "last only for this run"));
  store.SetString("PlayerName", "Ana");
  EXPECT_EQ(store.GetString("PlayerName", "Player"), "Ana");
}

}  // namespace
}  // namespace vq
