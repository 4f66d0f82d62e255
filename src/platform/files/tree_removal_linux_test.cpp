#include "platform/files/tree_removal_linux.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::platform {
namespace {

namespace fs = std::filesystem;

TEST(RemoveTree, RemovesEverythingBelowAndNothingALinkPointsTo) {
  testsupport::TempDir dir;
  fs::create_directories(dir.dir() / "outside/kept");
  ASSERT_TRUE(writeFile(dir.path("outside/kept/file"), "keep", 0600));
  fs::create_directories(dir.dir() / "tree/a/b");
  ASSERT_TRUE(writeFile(dir.path("tree/a/b/file"), "x", 0600));
  fs::create_directory_symlink(dir.dir() / "outside/kept", dir.dir() / "tree/a/dir-link");
  fs::create_symlink(dir.dir() / "outside/kept/file", dir.dir() / "tree/file-link");

  removeTree(dir.path("tree"));

  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.dir() / "tree")));
  EXPECT_EQ(readFile(dir.path("outside/kept/file")).value_or(""), "keep");
}

TEST(RemoveTree, RemovesALinkInPlaceOfTheTreeAndToleratesNothingThere) {
  testsupport::TempDir dir;
  fs::create_directory(dir.dir() / "target");
  ASSERT_TRUE(writeFile(dir.path("target/file"), "keep", 0600));
  fs::create_directory_symlink(dir.dir() / "target", dir.dir() / "tree");

  removeTree(dir.path("tree"));
  removeTree(dir.path("missing"));

  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.dir() / "tree")));
  EXPECT_EQ(readFile(dir.path("target/file")).value_or(""), "keep");
}

}  // namespace
}  // namespace tarnview::platform
