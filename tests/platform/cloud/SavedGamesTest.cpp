// The saved-games service on a folder: sign-in needs a folder it can write, answers
// come on a later frame, slot names cannot leave the folder, writes replace the slot
// whole, and of two conflicting copies the most recently saved one wins.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <thread>

#include "platform/cloud/SavedGames.hpp"
#include "platform/runtime/Device.hpp"
#include "support/TempFolder.hpp"

namespace vq {
namespace {

// The helpers share one pattern: ask the service, step the device by one frame, then look at what
// the callback left behind. Member order matters, since C++ builds them top down and destroys them
// bottom up: the scope ends before its device, and the temporary folder outlives both.
class SavedGamesTest : public ::testing::Test {
 protected:
  vqtest::TempFolder folder;
  Device dev{"phone"};
  Device::Scope scope{dev};
  SavedGames& games() { return SavedGames::Of(dev); }

  SavedGamesTest() {
    dev.log().SetEcho(false);
    // The service gets a subfolder, so a test can put other files beside it in the temporary
    // folder without them counting as slots.
    games().SetFolder(folder.path() / "cloud");
  }
  void Step() { dev.Step(1.0f / 60.0f); }
  // An ASSERT inside a helper returns from the helper alone; the calling test still runs on after
  // a failed sign-in.
  void SignIn() {
    games().Authenticate({});
    Step();
    ASSERT_TRUE(games().IsAuthenticated());
  }
  // The callback writes to locals of this method by reference, so the answer has to arrive in the
  // Step below, before they go out of scope. Tests of refused calls pass the status they expect,
  // and the check happens inside the callback.
  SavedGameMetadata Open(const std::string& name, SavedGameRequestStatus expected = SavedGameRequestStatus::Success) {
    SavedGameMetadata out;
    bool answered = false;
    games().OpenWithAutomaticConflictResolution(name, DataSource::ReadNetworkOnly,
                                                ConflictResolutionStrategy::UseMostRecentlySaved,
                                                [&](SavedGameRequestStatus status, const SavedGameMetadata& game) {
                                                  EXPECT_EQ(status, expected) << ToString(status);
                                                  out = game;
                                                  answered = true;
                                                });
    EXPECT_FALSE(answered) << "answers come on a later frame, not inside the call";
    Step();
    EXPECT_TRUE(answered);
    return out;
  }
  // The callback fills the text during Step, so the step must come before the return.
  std::string Read(const SavedGameMetadata& game) {
    std::string text;
    games().ReadBinaryData(game, [&](SavedGameRequestStatus status, const std::vector<std::uint8_t>& bytes) {
      EXPECT_EQ(status, SavedGameRequestStatus::Success);
      text.assign(bytes.begin(), bytes.end());
    });
    Step();
    return text;
  }
  // Every commit carries the same description, which a later Open is expected to give back along
  // with the slot.
  void Commit(const SavedGameMetadata& game, const std::string& text) {
    games().CommitUpdate(game, {.description = "Saved game at now"}, {text.begin(), text.end()},
                         [](SavedGameRequestStatus status, const SavedGameMetadata&) {
                           EXPECT_EQ(status, SavedGameRequestStatus::Success);
                         });
    Step();
  }
};

TEST_F(SavedGamesTest, SignInNeedsAFolderItCanWrite) {
  SignIn();
  // A folder below a plain file can never be made.
  vqtest::TempFolder::Write(folder.path() / "file", "x");
  games().SetFolder(folder.path() / "file" / "cloud");
  EXPECT_FALSE(games().IsAuthenticated()) << "a new folder signs out";
  // Starts as the opposite of the expected answer, so a callback that never ran would fail the
  // test too.
  SignInStatus answer = SignInStatus::Success;
  games().Authenticate([&](SignInStatus status) { answer = status; });
  Step();
  EXPECT_EQ(answer, SignInStatus::NotAuthenticated);
  EXPECT_FALSE(games().IsAuthenticated());
  // Without a sign-in the call still answers through its callback a frame later, with an error
  // status.
  Open("VelquorSave", SavedGameRequestStatus::AuthenticationError);
}

TEST_F(SavedGamesTest, SlotNamesThatCouldLeaveTheFolderAreRefused) {
  SignIn();
  // In order: a step up, a subfolder, no name at all, a leading dot, a trailing newline and an
  // absolute path.
  for (const char* name : {"../VelquorSave", "a/b", "", ".hidden", "VelquorSave\n", "/etc/passwd"}) {
    SCOPED_TRACE(name);
    Open(name, SavedGameRequestStatus::BadInputError);
  }
  // Besides the status, this proves that no refused name left a file behind; is_empty throws if
  // the folder itself is missing.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "cloud"));
}

TEST_F(SavedGamesTest, AnEmptySlotReadsEmptyAndAWriteReplacesItWhole) {
  SignIn();
  SavedGameMetadata game = Open("VelquorSave");
  EXPECT_EQ(Read(game), "");
  // The long text goes first on purpose: writing 5 bytes over 5000 without replacing the file
  // would leave 4995 old ones after "short".
  Commit(game, std::string(5000, 'a'));
  Commit(Open("VelquorSave"), "short");
  game = Open("VelquorSave");
  EXPECT_EQ(Read(game), "short");
  EXPECT_EQ(game.description, "Saved game at now");
  for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "cloud"))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file is left";
}

TEST_F(SavedGamesTest, AFileFarLargerThanASavedGameIsNotRead) {
  SignIn();
  // 2 << 20 is 2097152 bytes, written straight to the slot's file because the service is not the
  // one under test for writing here.
  vqtest::TempFolder::Write(folder.path() / "cloud" / "VelquorSave.slot", std::string(2 << 20, '{'));
  // Opening such a slot still succeeds; the refusal comes from the read, with an error status and
  // no bytes.
  const SavedGameMetadata game = Open("VelquorSave");
  SavedGameRequestStatus answer = SavedGameRequestStatus::Success;
  games().ReadBinaryData(game, [&](SavedGameRequestStatus status, const std::vector<std::uint8_t>& bytes) {
    answer = status;
    EXPECT_TRUE(bytes.empty());
  });
  Step();
  EXPECT_EQ(answer, SavedGameRequestStatus::InternalError);
}

TEST_F(SavedGamesTest, OfTwoConflictingCopiesTheMostRecentlySavedWins) {
  SignIn();
  Commit(Open("VelquorSave"), "older");
  const auto cloud = folder.path() / "cloud";
  const auto copy = cloud / "VelquorSave.sync-conflict-20261224-080000-ABC.slot";
  vqtest::TempFolder::Write(copy, "newer");
  // The time is set by hand, because two files written one after the other may get the same time
  // stamp. Five seconds after the main slot makes this copy clearly the newer.
  std::filesystem::last_write_time(
      copy, std::filesystem::last_write_time(cloud / "VelquorSave.slot") + std::chrono::seconds(5));
  EXPECT_EQ(Read(Open("VelquorSave")), "newer");
  EXPECT_TRUE(std::filesystem::exists(copy)) << "the other copy stays for the player";

  // An older conflicting copy loses.
  const auto stale = cloud / "VelquorSave (conflicted copy).slot";
  vqtest::TempFolder::Write(stale, "stale");
  // This file is written last, so its own time stamp would make it the newest; it is moved to 60
  // seconds before the main slot so that it has to lose.
  std::filesystem::last_write_time(
      stale, std::filesystem::last_write_time(cloud / "VelquorSave.slot") - std::chrono::seconds(60));
  EXPECT_EQ(Read(Open("VelquorSave")), "newer");
}

}  // namespace
}  // namespace vq
