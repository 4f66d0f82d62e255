/*
 * Covers what is particular to Windows in the disk collectors. System directories and the fixed
 * part of a wildcard path match in any letter case, while exclusions are compared as text and the
 * wildcard part minds the case. Files marked offline are left out by the walk, the text search and
 * the directory summary alike. Results keep the spelling the caller used, not the one on disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "base/mebibytes.h"
#include "collectors/disk/dir_summary.h"
#include "collectors/disk/expand_paths.h"
#include "collectors/disk/file_contains.h"
#include "collectors/disk/magic_walk.h"
#include "platform/windows/utf16_windows.h"
#include "testsupport/file_tree.h"

namespace tarnview::collectors {
namespace {

using tarnview::base::kMiB;
using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// The explicit length keeps the three zero bytes at the end.
const std::string kGGUF("GGUF\x03\0\0\0", 8);

MagicRule ggufRule(std::vector<std::string> roots) {
  return MagicRule{"gguf", "47475546", 0, {".gguf"}, 100, std::move(roots), 7};
}

std::vector<std::string> pathsOf(const MagicWalkResult& walk) {
  std::vector<std::string> paths;
  for (const MagicHit& hit : walk.hits) paths.push_back(hit.Path);
  return paths;
}

TEST(WalkMagicWindows, SystemDirectoriesMatchWithoutRegardToLetterCase) {
  TempDir temp;
  FileTree tree(temp);
  tree.sparseFile("Windows/top.gguf", kGGUF, 100 * kMiB);
  tree.sparseFile("Windows/Temp/inner.gguf", kGGUF, 100 * kMiB);
  tree.sparseFile("data/m.gguf", kGGUF, 100 * kMiB);
  WalkSettings settings;
  // Differs from the directory on disk only in case. Starting from the home directory it prunes
  // "Windows" with top.gguf in it, which leaves the file in "data".
  settings.systemDirectories = {tree.path("WINDOWS")};
  EXPECT_THAT(pathsOf(WalkMagic({ggufRule({"~"})}, {temp.path()}, {}, 60s, settings)),
              ElementsAre(tree.path("data/m.gguf")));
  // A root inside a system directory has its own files examined and nothing below.
  EXPECT_THAT(pathsOf(WalkMagic({ggufRule({"~/windows"})}, {temp.path()}, {}, 60s, settings)),
              ElementsAre(tree.path("windows/top.gguf")));
}

TEST(WalkMagicWindows, ExclusionsAreTakenAsWritten) {
  TempDir temp;
  FileTree tree(temp);
  tree.sparseFile("big/m.gguf", kGGUF, 100 * kMiB);
  std::string slashed = tree.path("big");
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  // The walk builds its paths with backslashes, so the same directory written with forward slashes
  // matches nothing and the model is still found.
  EXPECT_THAT(pathsOf(WalkMagic({ggufRule({"~"})}, {temp.path()}, {slashed}, 60s)),
              ElementsAre(tree.path("big/m.gguf")));
  EXPECT_THAT(pathsOf(WalkMagic({ggufRule({"~"})}, {temp.path()}, {tree.path("big")}, 60s)),
              IsEmpty());
}

TEST(WalkMagicWindows, PlaceholdersAreNeverOpenedOrCounted) {
  TempDir temp;
  FileTree tree(temp);
  tree.sparseFile("cloud/m.gguf", kGGUF, 100 * kMiB);
  tree.file("cloud/settings.json", "ollama");
  for (const char* file : {"cloud/m.gguf", "cloud/settings.json"}) {
    const std::wstring path = platform::toUtf16(tree.path(file));
    // The attribute is read back because a successful call does not prove that the file system
    // stored it.
    if (!SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_OFFLINE) ||
        (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_OFFLINE) == 0) {
      GTEST_SKIP() << "this file system does not keep the offline attribute";
    }
  }
  // The model fits the rule in signature, size and extension, so a count of zero headers read is
  // due to the attribute alone.
  const MagicWalkResult walk = WalkMagic({ggufRule({"~/cloud"})}, {temp.path()}, {}, 60s);
  EXPECT_THAT(walk.hits, IsEmpty());
  EXPECT_EQ(walk.stats.Checked, 0);
  EXPECT_THAT(FileContains({"~/cloud/settings.json"}, {"ollama"}, 0, {temp.path()}), IsEmpty());
  EXPECT_EQ(DirSummary(tree.path("cloud"), "", 100).Files, 0);
}

// "B" comes before "a" because the results are in byte order. "b*" finds nothing although "B"
// exists: only the directory part ignores case.
TEST(ExpandPathsWindows, TheDirectoryBeforeTheWildcardIgnoresLetterCase) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("root/a");
  tree.file("root/B");
  EXPECT_THAT(ExpandPaths({"~/ROOT/*"}, {temp.path()}),
              ElementsAre(tree.path("ROOT/B"), tree.path("ROOT/a")));
  EXPECT_THAT(ExpandPaths({"~/ROOT/b*"}, {temp.path()}), IsEmpty());
}

}  // namespace
}  // namespace tarnview::collectors
