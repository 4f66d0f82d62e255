/*
 * Runs secureStateDir and stateDirUsable on real directories, handing files to an ordinary user ID
 * so that they look planted by someone else. The fixture keeps an outside directory beside the
 * state directory as a target for links, which lets a test show that a link goes while its target
 * stays. Snapshots of owner, mode and inode taken before and after a call reveal changes that a
 * check of names alone would miss.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/files/whole_file.h"
#include "platform/state_protection/state_dir_security.h"
#include "testsupport/file_tree.h"
#include "testsupport/temp_dir.h"

namespace tarnview::platform {
namespace {

namespace fs = std::filesystem;
using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;

// An ordinary user, as far as ownership goes; the tests run as root and can hand files to it.
constexpr uid_t kUser = 4321;

// Describes a link itself, not its target. When lstat fails the test is marked failed but goes on
// with a zeroed struct, whose owner reads as root.
struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// A failed ASSERT returns from this helper only; the calling test carries on.
void giveToUser(const std::string& path) { ASSERT_EQ(::lchown(path.c_str(), kUser, kUser), 0); }

void expectRootOnly(const std::string& dir) {
  const struct stat st = statOf(dir);
  EXPECT_TRUE(S_ISDIR(st.st_mode)) << dir;
  EXPECT_EQ(st.st_uid, 0u) << dir;
  // The mask keeps the set-user-ID, set-group-ID and sticky bits, so a stray one of those fails
  // the check too.
  EXPECT_EQ(st.st_mode & 07777, 0700u) << dir;
}

// Every path below `root` with its owner, mode and inode: what a second call must not change.
std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> facts;
  // The iterator lists links to directories but does not enter them, and leaves out `root` itself.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const struct stat st = statOf(entry.path().string());
    facts[entry.path().string()] = std::to_string(st.st_uid) + " " + std::to_string(st.st_mode) +
                                   " " + std::to_string(st.st_ino);
  }
  return facts;
}

class StateDirSecurityLinux : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (::geteuid() != 0) GTEST_SKIP() << "changing owners needs root";
  }

  // Members are built in this order: tree needs temp, and both paths need tree.
  TempDir temp;
  FileTree tree{temp};
  const std::string state = tree.path("state");
  const std::string outside = tree.path("outside");
};

TEST_F(StateDirSecurityLinux, MissingDirectoryIsCreatedForRootAloneAndASecondCallChangesNothing) {
  // With the umask cleared, the 0700 checked below must come from secureStateDir and not from bits
  // the umask happened to remove.
  const mode_t umask = ::umask(0);
  const base::Status secured = secureStateDir(state);
  ::umask(umask);
  ASSERT_TRUE(secured);
  expectRootOnly(state);

  tree.file("state/status.json", "{}");
  ::chmod(tree.path("state/status.json").c_str(), 0640);
  tree.file("state/logs/agent.log", "line\n");
  const auto before = snapshot(state);
  ASSERT_TRUE(secureStateDir(state));
  // Equal inodes show that the entries were kept, not deleted and made again; the 0640 file also
  // keeps its mode.
  EXPECT_EQ(snapshot(state), before);
  expectRootOnly(state);
}

TEST_F(StateDirSecurityLinux, LinkInPlaceOfTheDirectoryIsReplacedAndItsTargetLeftAlone) {
  tree.file("outside/device.key", "secret");
  giveToUser(outside);
  ASSERT_TRUE(tree.link("outside", "state"));
  const auto before = snapshot(outside);

  ASSERT_TRUE(secureStateDir(state));

  expectRootOnly(state);
  EXPECT_TRUE(fs::is_empty(state));
  // The snapshot does not cover the top directory, so its owner is checked separately.
  EXPECT_EQ(statOf(outside).st_uid, kUser);
  EXPECT_EQ(snapshot(outside), before);
}

TEST_F(StateDirSecurityLinux, DirectoryOfAnotherOwnerIsEmptiedAndTakenOver) {
  tree.file("state/config.json", "{}");  // root's own file: still planted by the other owner
  tree.file("state/planted/deep/file");
  giveToUser(tree.path("state"));
  giveToUser(tree.path("state/planted"));

  // mkdir reports that the directory exists and its owner is not root, so it is not trusted and
  // its entries are removed whoever owns them.
  ASSERT_TRUE(secureStateDir(state));

  expectRootOnly(state);
  EXPECT_TRUE(fs::is_empty(state));
}

TEST_F(StateDirSecurityLinux, InsideATrustedDirectoryLinksAndForeignEntriesGoTwoLevelsDeep) {
  tree.file("outside/target.txt", "keep me");
  tree.file("state/device.key", "key");
  tree.file("state/foreign.txt");
  tree.file("state/foreign-dir/inner.txt");
  tree.file("state/logs/agent.log");
  tree.file("state/logs/foreign.log");
  // The visit opens logs but nothing inside it, so root's directory old is kept without a look at
  // this file.
  tree.file("state/logs/old/foreign-three-levels-down.log");
  ASSERT_TRUE(tree.link("outside", "state/dir-link"));
  ASSERT_TRUE(tree.link("outside/target.txt", "state/file-link"));
  ASSERT_TRUE(tree.link("outside", "state/logs/dir-link"));
  ASSERT_TRUE(tree.link("outside/target.txt", "state/logs/file-link"));
  for (const char* name : {"state/foreign.txt", "state/foreign-dir", "state/logs/foreign.log",
                           "state/logs/old/foreign-three-levels-down.log"}) {
    giveToUser(tree.path(name));
  }
  ::chmod(state.c_str(), 0777);
  const auto outsideBefore = snapshot(outside);
  const mode_t logsMode = statOf(tree.path("state/logs")).st_mode;

  ASSERT_TRUE(secureStateDir(state));

  expectRootOnly(state);
  const struct {
    const char* path;
    bool kept;
  } cases[] = {
      {"state/device.key", true},
      {"state/logs", true},
      {"state/logs/agent.log", true},
      {"state/logs/old", true},
      {"state/logs/old/foreign-three-levels-down.log", true},
      {"state/foreign.txt", false},
      {"state/foreign-dir", false},
      {"state/logs/foreign.log", false},
      {"state/dir-link", false},
      {"state/file-link", false},
      {"state/logs/dir-link", false},
      {"state/logs/file-link", false},
  };
  for (const auto& c : cases) {
    // symlink_status does not follow links, so a link that was left behind would count as present.
    EXPECT_EQ(fs::exists(fs::symlink_status(tree.path(c.path))), c.kept) << c.path;
  }
  EXPECT_EQ(statOf(tree.path("state/logs/old/foreign-three-levels-down.log")).st_uid, kUser);
  // On Linux a kept entry's mode is left to its writer; only the state directory itself is set to
  // 0700.
  EXPECT_EQ(statOf(tree.path("state/logs")).st_mode, logsMode);
  EXPECT_EQ(snapshot(outside), outsideBefore);
}

// A user who owned the directory before the agent keeps a directory in it that the removal
// cannot empty (a chain deeper than it goes) and a link in that to a file of their choosing.
TEST_F(StateDirSecurityLinux, AForeignEntryThatStaysRefusesTheDirectoryAndNamesIt) {
  tree.file("outside/victim", "keep me");
  std::string chain = "state/logs";
  for (int level = 0; level < 300; ++level) chain += "/d";
  fs::create_directories(tree.path(chain));
  ASSERT_TRUE(tree.link("outside/victim", "state/logs/agent.log"));
  // The foreign owner makes the state directory untrusted, so logs is to be removed whole, not
  // visited entry by entry.
  giveToUser(state);
  giveToUser(tree.path("state/logs"));

  const base::Status secured = secureStateDir(state);

  ASSERT_FALSE(secured);
  // The removal itself reports nothing; the error comes from looking for the name again afterwards
  // and finding it still there.
  EXPECT_EQ(secured.error().text(), "state dir entry " + tree.path("state/logs") +
                                        " is not the agent's and could not be removed");
  EXPECT_EQ(readFile(tree.path("outside/victim")).value_or(""), "keep me");
}

TEST_F(StateDirSecurityLinux, WhatCannotBeTheStateDirectoryIsAnError) {
  tree.file("not-a-dir");
  // mkdir makes one level only, so a missing parent fails there. For the plain file mkdir reports
  // that the name exists, which is no error, and the open that insists on a directory fails
  // instead.
  const struct {
    std::string dir;
    std::string error;
  } cases[] = {
      {tree.path("missing/state"), "mkdir " + tree.path("missing/state") + ": "},
      {tree.path("not-a-dir"), "open " + tree.path("not-a-dir") + ": Not a directory"},
  };
  for (const auto& c : cases) {
    const base::Status secured = secureStateDir(c.dir);
    ASSERT_FALSE(secured) << c.dir;
    // A prefix is enough because the first row leaves out the system's own error text.
    EXPECT_TRUE(secured.error().text().starts_with(c.error)) << secured.error().text();
  }
  EXPECT_TRUE(fs::is_regular_file(tree.path("not-a-dir")));
}

TEST_F(StateDirSecurityLinux, WithoutRootTheDirectoryIsNotTouched) {
  tree.file("state/planted.txt");
  giveToUser(state);

  // Only the effective user changes, so the process can become root again. That is done before the
  // checks, since a failed ASSERT would otherwise return with root still given up and affect the
  // tests that follow.
  ASSERT_EQ(::seteuid(kUser), 0);
  const base::Status usable = stateDirUsable(state);
  ASSERT_EQ(::seteuid(0), 0);

  ASSERT_FALSE(usable);
  EXPECT_EQ(usable.error().text(), "not elevated");
  EXPECT_EQ(statOf(state).st_uid, kUser);
  EXPECT_TRUE(fs::exists(tree.path("state/planted.txt")));

  // The same directory with root back: its owner is still the user, so the planted file goes and
  // root takes it over.
  ASSERT_TRUE(stateDirUsable(state));
  expectRootOnly(state);
  EXPECT_TRUE(fs::is_empty(state));
}

}  // namespace
}  // namespace tarnview::platform
