#include "platform/files/tree_removal_linux.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/whole_file.h"
#include "testsupport/mount_namespace_linux.h"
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

// Run in a mount namespace of its own, so the mount is gone with it: 0 when the tree went but
// the file system mounted inside it kept its file, else the step that failed.
int removeTreeAroundAMount(const testsupport::TempDir& dir) {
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

  EXPECT_EQ(testsupport::inPrivateMountNamespace([&dir] { return removeAMountedTree(dir); }), 0);
}

TEST(RemoveTree, StaysOnItsFileSystem) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  testsupport::TempDir dir;
  fs::create_directories(dir.dir() / "tree/a/mounted");
  fs::create_directories(dir.dir() / "tree/a/other");

  EXPECT_EQ(testsupport::inPrivateMountNamespace([&dir] { return removeTreeAroundAMount(dir); }),
            0);
}

}  // namespace
}  // namespace tarnview::platform
