#include "platform/files/tree_removal_linux.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::platform {
namespace {

namespace fs = std::filesystem;

TEST(RemoveTree, RemovesALinkToAFileItself) {
  testsupport::TempDir dir;
  ASSERT_TRUE(writeFile(dir.path("kept"), "keep", 0600));
  fs::create_directories(dir.dir() / "tree");
  fs::create_symlink(dir.dir() / "kept", dir.dir() / "tree/file-link");

  removeTree(dir.path("tree"));

  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.dir() / "tree")));
  EXPECT_EQ(readFile(dir.path("kept")).value_or(""), "keep");
}

// In a child with a mount namespace of its own, so the mount is gone with it: 0 when the tree
// went but the file system mounted inside it kept its file, else the step that failed.
int removeTreeAroundAMount(const testsupport::TempDir& dir) {
  if (::unshare(CLONE_NEWNS) != 0) return 10;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 11;
  const std::string mountPoint = dir.path("tree/a/mounted");
  if (::mount("scratch", mountPoint.c_str(), "tmpfs", 0, nullptr) != 0) return 12;
  if (!writeFile(mountPoint + "/file", "keep", 0600)) return 13;
  removeTree(dir.path("tree"));
  if (fs::exists(dir.dir() / "tree/a/other")) return 14;
  return readFile(mountPoint + "/file").value_or("") == "keep" ? 0 : 15;
}

// A state directory that is a volume of its own: its files go, a volume mounted inside it keeps
// its own, and the mount point stays.
int removeAMountedTree(const testsupport::TempDir& dir) {
  if (::unshare(CLONE_NEWNS) != 0) return 10;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 11;
  const std::string tree = dir.path("volume");
  if (::mount("scratch", tree.c_str(), "tmpfs", 0, nullptr) != 0) return 12;
  fs::create_directories(dir.dir() / "volume/logs/inner");
  fs::create_directories(dir.dir() / "volume/nested");
  if (!writeFile(tree + "/device.key", "secret", 0600)) return 13;
  if (::mount("scratch", (tree + "/nested").c_str(), "tmpfs", 0, nullptr) != 0) return 14;
  if (!writeFile(tree + "/nested/file", "keep", 0600)) return 15;
  removeTree(tree);
  if (fs::exists(dir.dir() / "volume/device.key") || fs::exists(dir.dir() / "volume/logs")) {
    return 16;
  }
  return readFile(tree + "/nested/file").value_or("") == "keep" ? 0 : 17;
}

TEST(RemoveTree, EmptiesATreeThatIsAMountPointItself) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  testsupport::TempDir dir;
  fs::create_directories(dir.dir() / "volume");

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(removeAMountedTree(dir));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(RemoveTree, StaysOnItsFileSystem) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  testsupport::TempDir dir;
  fs::create_directories(dir.dir() / "tree/a/mounted");
  fs::create_directories(dir.dir() / "tree/a/other");

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(removeTreeAroundAMount(dir));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tarnview::platform
