/*
 * Checks that settings written to the preferences file come back on a later run, and that a
 * damaged file or a place that cannot be written still leaves a store that works. The end of a run
 * is imitated by letting a Device go out of scope and opening the store of another one on the same
 * folder. What the second store returns must therefore have come through the file and not through
 * memory. Open comes before the reads and writes, and where it returns false the store is still
 * used, with values that last for that run.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <fstream>

#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "support/TempFolder.hpp"

namespace vq {
namespace {

namespace fs = std::filesystem;

// The process id and the name of the running test make the path, so tests run side by side keep
// apart. It has to be built inside a test body, because current_test_info() is null elsewhere. The
// constructor clears leftovers but does not create the folder: tests that put a file there first
// create it themselves, the others leave that to Open. Declared ahead of the Device in the tests,
// it is destroyed after it, once the store is gone.
struct TempFolder {
  fs::path path = vqtest::TestRunFolder() / ("velquor-prefs-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempFolder() { fs::remove_all(path); }
  ~TempFolder() { fs::remove_all(path); }
};

TEST(PreferencesStore, KeepsIntsAndStringsAcrossRuns) {
  TempFolder folder;
  // The quote and semicolon would end the statement early if the key were pasted into SQL text.
  // Reading 7 back under the same key shows that it travels as plain data.
  const std::string tricky = "'); DROP TABLE preferences; --";
  {
    // The block ends this Device before the next one opens the folder, so the reads below cannot
    // be answered from its memory.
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
  // An empty string is a stored value and not an absent one, so the key exists and the fallback
  // below is not used.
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
  // The text "1" is not converted, even though it looks like a number: the caller's default comes
  // back, as for an absent key.
  EXPECT_EQ(store.GetInt("Music", 5), 5);  // a string is not an int
  store.SetInt("Shadows", 2);
  // The default passed is true, so a false answer can come only from the stored 2 and not from the
  // default.
  EXPECT_FALSE(store.GetFlag("Shadows", true));  // yes only when equal to 1
  // Flags and ints share one key space: setting the flag replaces the 2 with a 1 that GetInt
  // reads.
  store.SetFlag("Shadows", true);
  EXPECT_EQ(store.GetInt("Shadows", 0), 1);
}

TEST(PreferencesStore, AnUnreadableFileIsKeptAsideAndAFreshStoreBegins) {
  TempFolder folder;
  fs::create_directories(folder.path);
  const fs::path file = folder.path / PreferencesStore::kFileName;
  {
    std::ofstream out(file, std::ios::binary);
    // One byte repeated lacks the header that a SQLite file begins with, so the file cannot be
    // taken for a store. The length is checked again below on the copy set aside.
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

TEST(PreferencesStore, DamagedFilesSetAsideTogetherEachKeepTheirOwnCopy) {
  TempFolder folder;
  fs::create_directories(folder.path);
  const fs::path file = folder.path / PreferencesStore::kFileName;
  // Two damaged files found within the same second (two quick restarts).
  for (char fill : {'\x5a', '\x6b'}) {
    // The temporary stream is destroyed at the end of this statement, which closes the file, so
    // its bytes are written before Open looks at it.
    std::ofstream(file, std::ios::binary) << std::string(4096, fill);
    Device dev;
    EXPECT_TRUE(dev.Get<PreferencesStore>().Open(folder.path));
    dev.Get<PreferencesStore>().SetInt("Money", 1);
    // Takes away the new store that this round began, so the next round puts its damaged file in
    // an empty place.
    fs::remove(file);
  }
  // Holds the first byte of every copy set aside. Had the second copy replaced the first under the
  // same name, one fill byte would be missing here.
  std::set<char> kept;
  for (const auto& entry : fs::directory_iterator(folder.path))
    if (entry.path().filename().string().find(".unreadable-") != std::string::npos) {
      std::ifstream in(entry.path(), std::ios::binary);
      kept.insert(static_cast<char>(in.get()));
    }
  EXPECT_EQ(kept, (std::set<char>{'\x5a', '\x6b'}));
}

TEST(PreferencesStore, AnEmptyFileIsReportedAndANewStoreBegins) {
  TempFolder folder;
  fs::create_directories(folder.path);
  // Opening for output is what creates the file. Nothing is written, so its length is zero.
  std::ofstream(folder.path / PreferencesStore::kFileName, std::ios::binary).flush();
  Device dev;
  PreferencesStore& store = dev.Get<PreferencesStore>();
  EXPECT_TRUE(store.Open(folder.path));
  EXPECT_TRUE(dev.log().Contains(LogLevel::Warning, "was empty"));
  store.SetInt("Money", 5);
  EXPECT_EQ(store.GetInt("Money", 0), 5);
}

// Whatever happens to the file between two runs, the player's money and skins come back
// from the last good copy, with a line saying so, and the damaged file is kept aside.
TEST(PreferencesStore, ADamagedStoreStartsAgainFromItsLastGoodCopy) {
  const struct {
    const char* name;
    // Applied to the store file after the first Device is gone and before the second one opens it.
    std::function<void(const fs::path&)> damage;
  } cases[] = {
      {"cut to half its length", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
      {"cut to its first hundred bytes", [](const fs::path& f) { fs::resize_file(f, 100); }},
      {"cut to nothing", [](const fs::path& f) { fs::resize_file(f, 0); }},
      {"overwritten with random bytes",
       [](const fs::path& f) {
         std::ofstream out(f, std::ios::binary | std::ios::trunc);
         // A formula instead of a random source, so the file is damaged alike on every run: the
         // bytes begin 13, 252, 235.
         for (int i = 0; i < 8192; ++i) out.put(static_cast<char>((i * 7919 + 13) & 0xFF));
       }},
      {"a folder in its place",
       [](const fs::path& f) {
         fs::remove(f);
         // The inner folder keeps the outer one from being empty, so a plain fs::remove of the
         // store's path would fail on it.
         fs::create_directories(f / "inside");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The path depends on the test's name and is the same for every case. Building and destroying
    // the folder inside the loop is what keeps one case's copies out of the next.
    TempFolder folder;
    {
      Device dev;
      PreferencesStore& store = dev.Get<PreferencesStore>();
      ASSERT_TRUE(store.Open(folder.path));
      store.SetInt("Money", 1250);
      // Declared after `dev`, so it is destroyed first and its two writes reach the file together
      // while the store still exists. The copy restored later must hold 950 and 1, not the 1250
      // from before the scope.
      const PreferencesStore::Transaction purchase(store);
      store.SetInt("Money", 950);
      store.SetInt("RedisBought", 1);
    }
    c.damage(folder.path / PreferencesStore::kFileName);
    Device dev;
    PreferencesStore& store = dev.Get<PreferencesStore>();
    EXPECT_TRUE(store.Open(folder.path));
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.GetInt("Money", 0), 950);
    EXPECT_EQ(store.GetInt("RedisBought", 0), 1);
    EXPECT_TRUE(dev.log().Contains(LogLevel::Error, "the store starts again from its last good copy"));
    int kept = 0;
    // Goes by name alone and not by size or content, since in the last case the entry set aside is
    // a folder.
    for (const auto& entry : fs::directory_iterator(folder.path))
      kept += entry.path().filename().string().find(".unreadable-") != std::string::npos ? 1 : 0;
    EXPECT_EQ(kept, 1) << "the damaged file is kept aside";
    // The next run finds the restored store whole, and a new change is kept.
    store.SetInt("Money", 1000);
    // Opened while `dev` still has the store open, so the 1000 must already be in the file without
    // waiting for a close.
    Device again;
    ASSERT_TRUE(again.Get<PreferencesStore>().Open(folder.path));
    EXPECT_EQ(again.Get<PreferencesStore>().GetInt("Money", 0), 1000);
  }
}

// Runs `body` without root's right to write anywhere, so permission bits count.
template <class F>
void AsUnprivileged(F body) {
  const bool root = ::geteuid() == 0;
  if (root) {
    // The group goes first: once the user id is no longer root's, the process may not change its
    // group.
    ASSERT_EQ(::setegid(65534), 0);
    ASSERT_EQ(::seteuid(65534), 0);
  }
  body();
  if (root) {
    // In reverse order, because the user id of root is what permits setting the group back.
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::setegid(0), 0);
  }
}

TEST(PreferencesStore, AFolderThatCannotBeWrittenSaysSoOnceAndStartsFromTheOldValues) {
  struct Case {
    const char* name;
    fs::perms file;  // the store file's permissions; the folder is read-only in both
  };
  for (const Case& c : {Case{"read-only file", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
                        Case{"writable file", fs::perms::all}}) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    {
      Device dev;
      ASSERT_TRUE(dev.Get<PreferencesStore>().Open(folder.path));
      dev.Get<PreferencesStore>().SetInt("Money", 1250);
    }
    // The two cases differ in this permission alone. Open fails in both, so a file that may be
    // written is not enough when its folder is read-only.
    fs::permissions(folder.path / PreferencesStore::kFileName, c.file);
    fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The Device lives inside the body, so the store is opened, used and closed before root's
    // rights return.
    AsUnprivileged([&] {
      Device dev;
      PreferencesStore& store = dev.Get<PreferencesStore>();
      // False here means that changes will not be kept, not that the store is empty: the old
      // values are still read below.
      EXPECT_FALSE(store.Open(folder.path));
      EXPECT_FALSE(store.persistent());
      EXPECT_EQ(dev.log().Count(LogLevel::Error), 1u);
      EXPECT_TRUE(dev.log().Contains(LogLevel::Error, "cannot be written"));
      EXPECT_EQ(store.GetInt("Money", 0), 1250);  // the player's values, for this run
      store.SetInt("Money", 1300);
      EXPECT_EQ(store.GetInt("Money", 0), 1300);
      EXPECT_EQ(dev.log().Count(LogLevel::Error), 1u);  // no line at every write
    });
    // The folder needs its write permission back before TempFolder can delete what is in it.
    fs::permissions(folder.path, fs::perms::all);
    fs::permissions(folder.path / PreferencesStore::kFileName, fs::perms::all);
    Device dev;
    ASSERT_TRUE(dev.Get<PreferencesStore>().Open(folder.path));
    // The 1300 written above lasted for that run alone, so the value from before it is found
    // again.
    EXPECT_EQ(dev.Get<PreferencesStore>().GetInt("Money", 0), 1250);  // the file is untouched
  }
}

TEST(PreferencesStore, WithNowhereToWriteItLastsForTheRun) {
  TempFolder folder;
  fs::create_directories(folder.path);
  const fs::path blocker = folder.path / "not-a-folder";
  // An ordinary file stands where a parent folder is needed, so the path below it cannot be
  // created. Unlike permission bits, this stops root as well.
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
