/*
 * Checks the typed preference keys against a store on disk: their defaults, the rule for yes and
 * no, values of the wrong type, and whether a write lasts. Tests write raw values through the
 * store and read them back through the preferences, or the other way round, so both the stored
 * form and its reading are pinned. The last test splits into two processes that share one folder,
 * and a pipe tells the parent when the child's writes have returned.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "support/TempFolder.hpp"
#include "progression/Preferences.hpp"

namespace velquor {
namespace {

namespace fs = std::filesystem;

// Clears the folder on the way in as well as out, so leftovers from a run that died early can't
// pass for stored values.
struct TempFolder {
  fs::path path = vqtest::TestRunFolder() / ("velquor-keys-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempFolder() { fs::remove_all(path); }
  ~TempFolder() { fs::remove_all(path); }
};

// A device whose store lives in a fresh folder.
struct FreshDevice {
  // Declared first so that it is destroyed last: the scope ends, then the device goes, and only
  // then is the folder that held its store deleted.
  TempFolder folder;
  vq::Device device;
  vq::Device::Scope scope{device};
  FreshDevice() { device.Get<vq::PreferencesStore>().Open(folder.path); }
  vq::PreferencesStore& store() { return device.Get<vq::PreferencesStore>(); }
  Preferences& prefs() { return Preferences::Of(device); }
};

TEST(PreferenceKeys, AFreshInstallReadsEveryDefaultAndStoresNothing) {
  FreshDevice d;
  Preferences& p = d.prefs();
  // The wallet's default comes from the caller, not from the key, so an arbitrary amount must come
  // straight back.
  constexpr int kWalletStart = 150;
  EXPECT_EQ(p.GetInt(prefs::kMoney, kWalletStart), kWalletStart);
  EXPECT_TRUE(p.IsSkinBought("Classic", /*isFree=*/true));
  EXPECT_FALSE(p.IsSkinBought("Monster", /*isFree=*/false));
  EXPECT_EQ(p.GetString(prefs::kSelectedSkin), "");
  EXPECT_EQ(p.GetString(prefs::kPlayerName), "Player");
  EXPECT_EQ(p.GetInt(prefs::kPlayerAmount), 2);
  EXPECT_FALSE(p.HasKey(prefs::kSavedServers));
  struct YesNo {
    const PreferenceKey& key;
    bool expected;
  };
  // The expected values are mixed, so a reader that answered the same for every key would fail.
  for (const YesNo& c :
       {YesNo{prefs::kMusic, true}, YesNo{prefs::kSounds, true}, YesNo{prefs::kShadows, true},
        YesNo{prefs::kVibration, true}, YesNo{prefs::kScreenShake, true}, YesNo{prefs::kHideJoystick, false},
        YesNo{prefs::kShadow, false}, YesNo{prefs::kFirstTime, true}, YesNo{prefs::kCloudSaveEnabled, false}}) {
    SCOPED_TRACE(std::string(c.key.name));
    EXPECT_EQ(p.GetYesNo(c.key), c.expected);
  }
  // Reading never writes: every key of the table is still absent.
  for (const PreferenceKey& key : prefs::kKeys) EXPECT_FALSE(d.store().HasKey(key.name)) << key.name;
  EXPECT_FALSE(d.store().HasKey(prefs::SkinBoughtKey("Classic")));
  // A missing key is normal on a new install and must not be logged as a problem.
  EXPECT_EQ(d.device.log().Count(vq::LogLevel::Warning), 0u);
}

TEST(PreferenceKeys, YesOnlyForAStoredOne) {
  FreshDevice d;
  struct Case {
    int stored;
    bool yes;
  };
  // Only exactly 1 means yes. 2, -1 and 100 read as no, so testing for non-zero would break this.
  for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}, Case{100, false}}) {
    SCOPED_TRACE(c.stored);
    d.store().SetInt("Music", c.stored);
    d.store().SetInt("HideJoystick", c.stored);
    d.store().SetInt(prefs::SkinBoughtKey("Monster"), c.stored);
    EXPECT_EQ(d.prefs().GetYesNo(prefs::kMusic), c.yes);
    EXPECT_EQ(d.prefs().GetYesNo(prefs::kHideJoystick), c.yes);
    // Passing isFree as true shows that it is only the default for a missing key: a stored 0 still
    // makes a free skin read as not bought.
    EXPECT_EQ(d.prefs().IsSkinBought("Monster", /*isFree=*/true), c.yes);
  }
}

TEST(PreferenceKeys, SkinKeysAreTheNameAndIsBoughtAndEachSettingKeyIsItsOwn) {
  FreshDevice d;
  EXPECT_EQ(prefs::SkinBoughtKey("Monster"), "MonsterisBought");
  d.prefs().SetSkinBought("Monster", true);
  EXPECT_EQ(d.store().GetInt("MonsterisBought", -1), 1);
  d.prefs().SetYesNo(prefs::kShadows, false);
  // The two keys differ by one letter. Shadows is written first while Shadow is absent, then
  // Shadow is turned on, and neither write may show through the other.
  EXPECT_TRUE(!d.prefs().GetYesNo(prefs::kShadows) && !d.prefs().GetYesNo(prefs::kShadow));
  d.prefs().SetYesNo(prefs::kShadow, true);
  EXPECT_FALSE(d.prefs().GetYesNo(prefs::kShadows));
  EXPECT_TRUE(d.prefs().GetYesNo(prefs::kShadow));
}

TEST(PreferenceKeys, AValueOfTheWrongTypeReadsAsTheDefaultWithOneWarningAndIsKept) {
  FreshDevice d;
  d.store().SetString("playerAmount", "3");
  d.store().SetString("Music", "0");
  d.store().SetString("Money", "lots");
  d.store().SetInt("PlayerName", 42);
  Preferences& p = d.prefs();
  // The second pass must give the same defaults without logging again, which is what the count of
  // four below relies on.
  for (int read = 0; read < 2; ++read) {
    EXPECT_EQ(p.GetInt(prefs::kPlayerAmount), 2);
    EXPECT_TRUE(p.GetYesNo(prefs::kMusic));
    EXPECT_EQ(p.GetInt(prefs::kMoney, 75), 75);
    EXPECT_EQ(p.GetString(prefs::kPlayerName), "Player");
  }
  EXPECT_EQ(d.device.log().Count(vq::LogLevel::Warning), 4u);  // one per key, not per read
  EXPECT_TRUE(d.device.log().Contains(vq::LogLevel::Warning, "\"playerAmount\""));
  // Nothing was rewritten behind the player's back.
  EXPECT_EQ(d.store().GetString("playerAmount", ""), "3");
  EXPECT_EQ(d.store().GetString("Money", ""), "lots");
  EXPECT_EQ(d.store().GetInt("PlayerName", 0), 42);
  // A stored number equal to the default is a good value, not a wrong type.
  d.store().SetInt("FirstTime", 1);
  d.store().SetString("SelectedSkin", "");
  EXPECT_TRUE(p.GetYesNo(prefs::kFirstTime));
  EXPECT_EQ(p.GetString(prefs::kSelectedSkin), "");
  EXPECT_EQ(d.device.log().Count(vq::LogLevel::Warning), 4u);
}

TEST(PreferenceKeys, AWriteSurvivesTheProcessBeingKilledRightAfterItReturns) {
  // Made before the fork so that both processes use the same path. The name contains the process
  // id, so a folder made in the child would be a different one.
  TempFolder folder;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child builds its own device after the fork, and the parent opens the store only once the
    // child has been reaped.
    vq::Device device;
    vq::Device::Scope scope(device);
    device.log().SetEchoInfo(false);
    device.Get<vq::PreferencesStore>().Open(folder.path);
    Preferences::Of(device).SetInt(prefs::kMoney, 4321);
    Preferences::Of(device).SetString(prefs::kPlayerName, "Ana");
    const char done = 1;
    (void)!::write(ready[1], &done, 1);
    for (;;) ::pause();  // killed here, without any chance to tidy up
  }
  ::close(ready[1]);
  char done = 0;
  // Blocks until both writes have returned in the child. The parent has closed its own write end,
  // so a child that dies early gives end of file here and a failed assertion, not a hang.
  ASSERT_EQ(::read(ready[0], &done, 1), 1);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  // Confirms that the child died from a signal, so no normal exit or destructor had a chance to
  // flush the values.
  ASSERT_TRUE(WIFSIGNALED(status));

  vq::Device device;
  vq::Device::Scope scope(device);
  ASSERT_TRUE(device.Get<vq::PreferencesStore>().Open(folder.path));
  EXPECT_EQ(Preferences::Of(device).GetInt(prefs::kMoney, 0), 4321);
  EXPECT_EQ(Preferences::Of(device).GetString(prefs::kPlayerName), "Ana");
}

}  // namespace
}  // namespace velquor
