/*
 * Exercises a held StateDirectory against real files: links at an entry's name, entries of another
 * user, and a directory whose own name is swapped while it is open. Each test builds its tree in a
 * fresh temporary directory, opens the state directory in it and acts through that object. The
 * outcome is then mostly read back by plain path, so a step that went to the wrong place shows up
 * in the file it touched.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/files/directory_listing.h"
#include "platform/files/whole_file.h"
#include "platform/state_protection/state_directory.h"
#include "testsupport/file_tree.h"
#include "testsupport/temp_dir.h"

namespace tarnview::platform {
namespace {

using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;

// Neither root nor, as the owner test runs as root, this process's user. The number is repeated in
// that test's expected error text.
constexpr uid_t kUser = 4321;

// A failed read gives "<missing>", which stays distinct from the "" of a file that was emptied.
std::string contentsOf(const std::string& path) { return readFile(path).value_or("<missing>"); }

TEST(StateDirectoryLinux, ALinkAtAFilesNameIsRefusedInEveryModeAndItsTargetKept) {
  TempDir temp;
  FileTree tree{temp};
  tree.file("state/x", "");
  tree.file("victim", "keep");
  ASSERT_EQ(::symlink(tree.path("victim").c_str(), tree.path("state/link").c_str()), 0);
  base::Result<StateDirectory> state = StateDirectory::open(tree.path("state"));
  ASSERT_TRUE(state) << state.error().text();

  // Truncate matters most here: following the link would empty the victim, which the last check
  // would see.
  for (const OpenMode mode : {OpenMode::Read, OpenMode::Truncate, OpenMode::Append}) {
    base::Result<File> file = state->openFile("link", mode);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().text(), "open " + tree.path("state/link") + ": a symbolic link");
  }
  ASSERT_TRUE(state->remove("link"));
  EXPECT_EQ(contentsOf(tree.path("victim")), "keep");
}

// Only root or the process's own user may own what the agent keeps; a file of another user is
// not even emptied.
TEST(StateDirectoryLinux, EntriesOfAnotherOwnerAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing owners needs root";
  TempDir temp;
  FileTree tree{temp};
  tree.file("state/foreign", "theirs");
  tree.file("theirs/file", "");
  // Only the entries change hands; the state directory keeps its owner, so opening it succeeds and
  // the refusals below come from the entries' own checks.
  ASSERT_EQ(::chown(tree.path("state/foreign").c_str(), kUser, kUser), 0);
  ASSERT_EQ(::mkdir(tree.path("state/logs").c_str(), 0755), 0);
  ASSERT_EQ(::chown(tree.path("state/logs").c_str(), kUser, kUser), 0);
  ASSERT_EQ(::chown(tree.path("theirs").c_str(), kUser, kUser), 0);

  base::Result<StateDirectory> state = StateDirectory::open(tree.path("state"));
  ASSERT_TRUE(state) << state.error().text();
  base::Result<File> file = state->openFile("foreign", OpenMode::Truncate);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().text(), tree.path("state/foreign") +
                                     " is owned by user 4321, not by root or this process's user");
  EXPECT_EQ(contentsOf(tree.path("state/foreign")), "theirs");
  // The directory already exists, so this opens it and meets its owner, and the mode plays no
  // part.
  EXPECT_FALSE(state->openOrMakeDirectory("logs", 0755));
  EXPECT_FALSE(StateDirectory::open(tree.path("theirs")));
}

// The directory is reached through what was opened, whatever its name points to afterwards.
TEST(StateDirectoryLinux, AHeldDirectoryIsNotLeftForALinkSwappedInForItsName) {
  TempDir temp;
  FileTree tree{temp};
  tree.file("state/old", "old");
  tree.file("victim/keep", "keep");
  base::Result<StateDirectory> state = StateDirectory::open(tree.path("state"));
  ASSERT_TRUE(state) << state.error().text();
  // The rename frees the name for the link. From here on "state/new" by path would mean
  // "victim/new".
  ASSERT_EQ(std::rename(tree.path("state").c_str(), tree.path("moved").c_str()), 0);
  ASSERT_EQ(::symlink(tree.path("victim").c_str(), tree.path("state").c_str()), 0);

  base::Result<File> file = state->openFile("new", OpenMode::Truncate);
  ASSERT_TRUE(file) << file.error().text();
  ASSERT_TRUE(file->writeAll("new"));
  ASSERT_TRUE(state->rename("old", "renamed"));
  base::Result<StateDirectory> logs = state->openOrMakeDirectory("logs", 0755);
  ASSERT_TRUE(logs) << logs.error().text();

  EXPECT_EQ(contentsOf(tree.path("moved/new")), "new");
  EXPECT_EQ(contentsOf(tree.path("moved/renamed")), "old");
  EXPECT_EQ(statNoFollow(tree.path("moved/logs")).value_or(FileInfo{}).kind, FileKind::Directory);
  EXPECT_FALSE(statNoFollow(tree.path("victim/logs")));
  EXPECT_EQ(contentsOf(tree.path("victim/keep")), "keep");
  EXPECT_EQ(contentsOf(tree.path("victim/new")), "<missing>");
  // Opening by name again meets the link, unlike the held directory.
  base::Result<StateDirectory> again = StateDirectory::open(tree.path("state"));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), "open " + tree.path("state") + ": a symbolic link");
}

}  // namespace
}  // namespace tarnview::platform
