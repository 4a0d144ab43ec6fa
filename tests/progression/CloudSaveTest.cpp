// The cloud save on a folder of saved games: the first sign-in fills an empty slot,
// a round's reward reaches the slot without the panel, signing out sticks, a restore
// keeps to the game's skins and names, a slot that is not ours changes nothing, and
// the record's JSON is exactly the game's.
#include <string>

#include "ProgressionFixture.hpp"
#include "platform/cloud/SavedGames.hpp"
#include "progression/CloudSave.hpp"
#include "progression/PlayerSelect.hpp"
#include "progression/ProgressionStartUp.hpp"
#include "progression/SaveData.hpp"
#include "progression/SkinInfo.hpp"
#include "progression/WalletAccess.hpp"
#include "support/TempFolder.hpp"

namespace velquor {
namespace {

// Every test works on its own temporary folder, so a slot written by one is not seen by the next.
// The folder is a member of this class and the device comes from the base, so the folder goes
// first and the device is still there while it does.
class CloudSaveTest : public vqtest::ProgressionFixture {
 protected:
  vqtest::TempFolder folder;

  CloudSaveTest() { vq::SavedGames::Of(dev).SetFolder(folder.path()); }

  // The tests both read this file and write it ahead of a sign-in, so the name has to be the one
  // the save code uses for its slot.
  std::filesystem::path Slot() const { return folder.path() / "VelquorSave.slot"; }
  CloudSession& session() { return CloudSession::Of(dev); }

  // The panel is put together between BeginBuild and EndBuild so that its references are set
  // before CloudSave wakes. restoreComplete starts inactive, which lets a test see that a restore
  // turned it on.
  CloudSave& MakePanel() {
    dev.BeginBuild();
    vq::GameObject& panel = dev.CreateObject("CloudPanel");
    auto& cloud = panel.AddComponent<CloudSave>();
    cloud.cloudInfo = dev.CreateObject("CloudInfo", &panel).AddComponent<vq::Text>();
    cloud.connectText = dev.CreateObject("ConnectText", &panel).AddComponent<vq::Text>();
    cloud.restore = dev.CreateObject("Restore", &panel).AddComponent<vq::Button>();
    cloud.restoreComplete = dev.CreateObject("RestoreComplete", &panel);
    cloud.restoreComplete->SetActive(false);
    dev.EndBuild();
    return cloud;
  }
  // Signs in and lets the slot's chain of requests run out.
  void SignInAndSettle() {
    // Authenticate only starts the work: the answers arrive over later frames. Twelve frames leave
    // room for the whole chain, including the save that follows an empty slot; a test that looked
    // sooner could find the slot still unwritten.
    session().Authenticate();
    Step(12);
  }
};

TEST_F(CloudSaveTest, TheFirstSignInFillsAnEmptySlotAndTheSummaryShowsIt) {
  // The money is set before the sign-in because the record written to the empty slot takes its
  // coins from the store.
  store().SetInt("Money", 75);
  CloudSave& panel = MakePanel();
  SignInAndSettle();
  // The two lines together show both halves of the chain: the slot was read and found empty, then
  // it was filled.
  EXPECT_TRUE(dev.log().Contains("No data saved"));
  EXPECT_TRUE(dev.log().Contains("Saved"));
  EXPECT_EQ(store().GetInt("CloudSaveEnabled", 0), 1);

  std::string problem;
  // FromJson gives no record when the text is refused and explains why in problem, so the
  // assertion prints the reason and guards the dereferences below.
  const auto record = SaveData::FromJson(vqtest::TempFolder::Read(Slot()), problem);
  ASSERT_TRUE(record) << problem;
  EXPECT_EQ(record->money, 75);
  EXPECT_EQ(record->playerName, "Player");
  EXPECT_EQ(record->unlockedSkins.size(), 2u) << "the two free skins count as owned";
  // The date is taken from the record itself since the test can't know the moment of the save; the
  // other values are spelled out.
  EXPECT_EQ(panel.cloudInfo->text, "Saved: " + record->date + "\nName: Player\nCoins: 75\nSkins: " + std::to_string(2));
  EXPECT_TRUE(panel.restore->interactable);
  EXPECT_EQ(panel.connectText->text, "Signed in");
  // rfind with position 0 finds the text only at the very start, which makes this a prefix check;
  // what follows the prefix is left open.
  EXPECT_EQ(vqtest::TempFolder::Read(folder.path() / "VelquorSave.description").rfind("Saved game at ", 0), 0u);
}

TEST_F(CloudSaveTest, ARoundsRewardReachesTheSlotWhenTheGameStartsAgainWithNoPanel) {
  store().SetInt("CloudSaveEnabled", 1);
  ProgressionStartUp(dev);  // signs in: the stored "on" is not ignored
  Step(12);
  ASSERT_TRUE(session().signedIn());

  // Home from the round-over screen: the reward is paid and a save is owed.
  ChangeWalletMoney(43);
  // The flag is shared by the whole program and handed out by reference, so the test can set it as
  // the round-over screen would. The wallet is changed first because the save made at the next
  // start writes the money it finds then: 0 + 43 = 43.
  CloudSave::SavePending() = true;
  ProgressionStartUp(dev);  // the menu's next load
  Step(12);
  // A flag left set would make each later start save again.
  EXPECT_FALSE(CloudSave::SavePending());
  std::string problem;
  const auto record = SaveData::FromJson(vqtest::TempFolder::Read(Slot()), problem);
  ASSERT_TRUE(record) << problem;
  EXPECT_EQ(record->money, 43);
}

TEST_F(CloudSaveTest, SigningOutStoresOffAndTheNextStartDoesNotSignIn) {
  MakePanel();
  SignInAndSettle();
  ASSERT_TRUE(session().signedIn());
  // Connect is a toggle: on a session that is already signed in it signs out.
  session().Connect();  // the sign-in button while signed in
  EXPECT_FALSE(session().signedIn());
  // The default is 9 so that a missing key can't pass for a stored 0; signing out has to write the
  // value.
  EXPECT_EQ(store().GetInt("CloudSaveEnabled", 9), 0);

  ProgressionStartUp(dev);
  Step(12);
  EXPECT_FALSE(session().signedIn());
  // Besides not being signed in, the start must not have left a request waiting that would sign in
  // a few frames later.
  EXPECT_EQ(vq::SavedGames::Of(dev).pendingCount(), 0u);
}

TEST_F(CloudSaveTest, ARestoreKeepsToTheGamesSkinsAndNames) {
  // Indexes 2 and 3 have to be paid skins, since a free one counts as owned whatever the record
  // says and would prove nothing here.
  const auto skins = SkinInfos();
  // The device owns a paid skin that the record lacks.
  const std::string ownedHere(skins[3].name), inRecord(skins[2].name);
  store().SetInt(ownedHere + "isBought", 1);
  // The local money and name differ from the record's, so the checks below can tell a restore from
  // values that were merely left alone.
  store().SetInt("Money", 5);
  store().SetString("PlayerName", "Here");
  // One record covers several rules at once: a paid skin to grant, a skin the game doesn't have, a
  // selected skin that is unknown and an empty name. The slot is written before the sign-in, so
  // the sign-in reads it and doesn't fill it.
  vqtest::TempFolder::Write(Slot(), "{\"date\":\"then\",\"money\":250,\"unlockedSkins\":[\"" + inRecord +
                                        "\",\"NoSuchSkin\"],\"selectedSkin\":\"RetiredSkin\","
                                        "\"unlockedUpgrades\":0,\"playerName\":\"\"}");
  CloudSave& panel = MakePanel();
  SignInAndSettle();
  ASSERT_TRUE(session().hasRecord());
  panel.Restore();

  EXPECT_EQ(WalletMoney(), 250);
  EXPECT_EQ(store().GetString("PlayerName"), "Player") << "an empty name becomes \"Player\"";
  // The default is 1, the opposite of the expected value, so the restore has to write an explicit
  // 0. The next line does the reverse with a default of 0.
  EXPECT_EQ(store().GetInt(ownedHere + "isBought", 1), 0) << "a paid skin missing from the record is not owned";
  EXPECT_EQ(store().GetInt(inRecord + "isBought", 0), 1);
  for (const SkinInfo& skin : skins)
    if (skin.isFree) {
      EXPECT_TRUE(PlayerSelect::StoredOwnership(dev, skin)) << skin.name << " is free";
    }
  EXPECT_FALSE(store().HasKey("NoSuchSkinisBought")) << "no skin the game lacks is marked owned";
  EXPECT_EQ(PlayerSelect::TargetIndex(), 0) << "an unknown selected skin selects the first";
  EXPECT_TRUE(panel.restoreComplete->activeSelf());
}

TEST_F(CloudSaveTest, ASlotThatHoldsNoSaveDataOfOursChangesNothing) {
  // In order: text that doesn't parse, a root that is no object, a negative amount, an amount of
  // the wrong type, two amounts out of range, a skin list that is no array, an array without
  // strings, and a name that is not valid UTF-8. 4294967296 is 2 to the power of 32, so cut to 32
  // bits it would turn into a harmless-looking 0.
  const char* const contents[] = {
      "not json at all",
      "[1,2,3]",
      "{\"money\":-5}",
      "{\"money\":\"lots\"}",
      "{\"money\":1e99}",
      "{\"money\":4294967296}",
      "{\"unlockedSkins\":\"Ocean\"}",
      "{\"unlockedSkins\":[1,2]}",
      "{\"playerName\":\"\xff\xfe\"}",
  };
  for (const char* content : contents) {
    SCOPED_TRACE(content);
    vq::Device phone("phone");  // each slot on a fresh device
    // WalletMoney takes no device, so this scope is what makes it read the phone's wallet and not
    // the fixture's.
    vq::Device::Scope phoneScope(phone);
    phone.log().SetEchoInfo(false);
    phone.log().SetEcho(false);
    vq::PreferencesStore& phoneStore = phone.Get<vq::PreferencesStore>();
    phoneStore.OpenInMemory();
    phoneStore.SetInt("Money", 12);
    vq::SavedGames::Of(phone).SetFolder(folder.path());
    vqtest::TempFolder::Write(Slot(), content);
    CloudSession& cloud = CloudSession::Of(phone);
    cloud.Authenticate();
    for (int i = 0; i < 12; ++i) phone.Step(1.0f / 60.0f);
    // Exactly one error: the bad slot is reported, and not again on later frames.
    EXPECT_EQ(phone.log().Count(vq::LogLevel::Error), 1u);
    EXPECT_FALSE(cloud.hasRecord());
    // Restoring without a record must leave the store alone, so the wallet still holds 12
    // afterwards.
    cloud.Restore();  // nothing to restore from
    EXPECT_EQ(WalletMoney(), 12);
    // A slot that can't be read is not treated like an empty one: the sign-in must not fill it
    // with this device's save.
    EXPECT_EQ(vqtest::TempFolder::Read(Slot()), content) << "the slot is left as it was";
  }
}

// The whole string is compared, so member order, the lack of spaces and the escaping are all
// fixed. The quotes in the name are escaped while the accented letter stays as plain UTF-8, and
// unlockedUpgrades appears as 0 though the test never sets it.
TEST(SaveDataTest, TheRecordIsCompactJsonWithItsMembersInTheGamesOrder) {
  SaveData data;
  data.date = "2026-12-24 08:00:00";
  data.money = 120;
  data.unlockedSkins = {"Classic", "Forest", "Ocean"};
  data.selectedSkin = "Ocean";
  data.playerName = "Ana \"Rápida\"";
  const std::string json = data.ToJson();
  EXPECT_EQ(json,
            "{\"date\":\"2026-12-24 08:00:00\",\"money\":120,\"unlockedSkins\":[\"Classic\",\"Forest\",\"Ocean\"],"
            "\"selectedSkin\":\"Ocean\",\"unlockedUpgrades\":0,\"playerName\":\"Ana \\\"Rápida\\\"\"}");
  std::string problem;
  const auto back = SaveData::FromJson(json, problem);
  ASSERT_TRUE(back) << problem;
  EXPECT_EQ(back->unlockedSkins, data.unlockedSkins);
  EXPECT_EQ(back->playerName, data.playerName);

  // Missing members keep a new record's values.
  const auto partial = SaveData::FromJson("{\"money\":7}", problem);
  // A record may lack members without being refused; only a member that is present with a bad
  // value is.
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->money, 7);
  EXPECT_TRUE(partial->unlockedSkins.empty());
  EXPECT_EQ(partial->playerName, "");
}

}  // namespace
}  // namespace velquor
