/*
 * Checks folders laid out as TMPDIR/group/process id, with fresh folders inside them, and the
 * sweep that removes those whose process has ended. The fixture points TMPDIR at a folder of its
 * own before each case and puts the old value back afterwards. Real child processes supply the
 * ended and killed ids, and they must be reaped before a sweep can see them as gone. Each case
 * uses its own group name, since the first use of a group is what triggers its sweep.
 */
#include "platform/device/ProcessFolder.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
using vq::ProcessFolder;

// Every case works under a temporary folder of its own, named by TMPDIR as the
// system's is.
class ProcessFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied before setenv runs, because the pointer from getenv may not survive a
    // change to the environment.
    const char* outer = std::getenv("TMPDIR");
    if (outer) saved_ = outer;
    // Kept apart from the saved text, so that a variable set to nothing is not confused with one
    // that was unset.
    hadTmpdir_ = outer != nullptr;
    temp_ = outerFolder_.path();
    ASSERT_FALSE(temp_.empty());
    ::setenv("TMPDIR", temp_.c_str(), 1);
  }
  void TearDown() override {
    if (hadTmpdir_)
      ::setenv("TMPDIR", saved_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

  // The id of a process that has just ended.
  static pid_t GonePid() {
    // The child must be waited for: until then it stays a zombie, and its id still counts as an
    // existing process.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stream buffers that the child copied from the test
    // process.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
  }

  vqtest::TempFolder outerFolder_;
  fs::path temp_;

 private:
  std::string saved_;
  bool hadTmpdir_ = false;
};

TEST_F(ProcessFolders, EachProcessHasOneFolderPerGroupUnderTmpdirAndFreshFoldersInsideIt) {
  const fs::path own = ProcessFolder::Of("group-a");
  EXPECT_EQ(own, temp_ / "group-a" / std::to_string(::getpid()));
  EXPECT_TRUE(fs::is_directory(own));
  EXPECT_EQ(ProcessFolder::Of("group-a"), own) << "made once";

  const fs::path one = ProcessFolder::Fresh("group-a", "device");
  const fs::path two = ProcessFolder::Fresh("group-a", "device");
  EXPECT_NE(one, two);
  EXPECT_EQ(one.parent_path(), own);
  EXPECT_TRUE(fs::is_directory(one) && fs::is_empty(one) && fs::is_directory(two));

  ProcessFolder::RemoveOwn();
  EXPECT_FALSE(fs::exists(own));
}

TEST_F(ProcessFolders, TheFirstUseSweepsTheFoldersOfGoneProcessesAndLeavesLiveOnes) {
  const fs::path group = temp_ / "group-b";
  const fs::path gone = group / std::to_string(GonePid());
  // The parent of the test process serves as a process that is still running.
  const fs::path live = group / std::to_string(::getppid());
  const fs::path notAProcess = group / "notes";
  for (const fs::path& folder : {gone, live, notAProcess}) {
    fs::create_directories(folder);
    // A file inside means that removing the folder has to take its contents too.
    std::ofstream(folder / "store.db") << "left behind";
  }

  ASSERT_FALSE(ProcessFolder::Of("group-b").empty());
  EXPECT_FALSE(fs::exists(gone)) << "its process is gone";
  EXPECT_TRUE(fs::exists(live / "store.db")) << "its process still runs";
  EXPECT_TRUE(fs::exists(notAProcess / "store.db")) << "not named by a process";
  ProcessFolder::RemoveOwn();
}

TEST_F(ProcessFolders, AKilledProcessLeavesItsFolderToTheNextRunAndAForkedChildHasItsOwn) {
  // Asked for before the fork, so the child starts with whatever the parent already remembers
  // about this group and must still get a folder of its own.
  const fs::path parents = ProcessFolder::Of("group-c");
  // The pipe carries the child's verdict and also sets the order: the parent's read blocks until
  // the child has made its folder.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // The child's folder is its own, not its parent's; then it is killed mid-run.
    const fs::path own = ProcessFolder::Fresh("group-c", "device");
    const char ok = own.parent_path().filename() == std::to_string(::getpid()) ? 'y' : 'n';
    if (::write(pipeEnds[1], &ok, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char answer = 0;
  ASSERT_EQ(::read(pipeEnds[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  const fs::path childs = temp_ / "group-c" / std::to_string(child);
  EXPECT_TRUE(fs::is_directory(childs));
  ::kill(child, SIGKILL);
  // Reaping comes before the sweep, or the killed child's id would still seem alive.
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  EXPECT_TRUE(fs::is_directory(childs)) << "nothing ran in the killed child";
  EXPECT_TRUE(fs::is_directory(parents)) << "the child never touched its parent's";

  ProcessFolder::Sweep("group-c");  // what the next run's first use does
  EXPECT_FALSE(fs::exists(childs));
  EXPECT_TRUE(fs::is_directory(parents));
  ProcessFolder::RemoveOwn();
}

}  // namespace
