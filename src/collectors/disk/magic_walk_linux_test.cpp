/*
 * Checks that a directory the process may not list costs a scan nothing but that directory's
 * content. One locked directory between two readable siblings serves the disk walk, the directory
 * summary and the wildcard expansion: the first two still count the siblings, and the third comes
 * back empty.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/mebibytes.h"
#include "collectors/disk/dir_summary.h"
#include "collectors/disk/expand_paths.h"
#include "collectors/disk/magic_walk.h"
#include "testsupport/file_tree.h"

namespace tarnview::collectors {
namespace {

using tarnview::base::kMiB;
using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;
using ::testing::ElementsAre;

// Gives the directory its permissions back so that the fixture can be removed.
class LockedDirectory {
 public:
  explicit LockedDirectory(std::string path) : path_(std::move(path)) { ::chmod(path_.c_str(), 0); }
  ~LockedDirectory() { ::chmod(path_.c_str(), 0755); }

 private:
  std::string path_;
};

TEST(WalkMagicLinux, UnreadableDirectoriesArePassedOver) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from listing a directory";
  TempDir temp;
  FileTree tree(temp);
  const std::string gguf("GGUF\x03\0\0\0", 8);
  tree.sparseFile("r/a/m.gguf", gguf, 100 * kMiB);
  tree.sparseFile("r/b/hidden.gguf", gguf, 100 * kMiB);
  tree.sparseFile("r/c/m.gguf", gguf, 100 * kMiB);
  // Declared after `temp`, so it is destroyed first and the mode is back before the tree is
  // removed.
  LockedDirectory locked(tree.path("r/b"));
  const MagicRule rule{"gguf", "47475546", 0, {".gguf"}, 100, {"~/r"}, 7};
  const MagicWalkResult walk = WalkMagic({rule}, {temp.path()}, {}, std::chrono::seconds(60));
  std::vector<std::string> paths;
  for (const MagicHit& hit : walk.hits) paths.push_back(hit.Path);
  // Hits on both sides of "r/b" in name order show that the walk went on after the failure.
  EXPECT_THAT(paths, ElementsAre(tree.path("r/a/m.gguf"), tree.path("r/c/m.gguf")));
  EXPECT_EQ(DirSummary(tree.path("r"), "", 100).Files, 2);
  EXPECT_TRUE(ExpandPaths({"~/r/b/*"}, {temp.path()}).empty());
}

}  // namespace
}  // namespace tarnview::collectors
