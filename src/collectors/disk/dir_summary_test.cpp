#include "collectors/disk/dir_summary.h"

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "base/text/quote.h"
#include "testsupport/captured_log.h"
#include "testsupport/file_tree.h"

namespace tarnview::collectors {
namespace {

using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;
using ::testing::HasSubstr;

TEST(DirSummary, StopsAtTheFileLimitDepthFirstInNameOrder) {
  TempDir temp;
  FileTree tree(temp);
  // File sizes tell which files were counted: a/ holds 1..10 bytes, b/ 100..1000, c/ 10000.
  for (int i = 1; i <= 10; ++i) {
    tree.file("hub/a/" + std::to_string(i), std::string(static_cast<std::size_t>(i), 'x'));
    tree.file("hub/b/" + std::to_string(i), std::string(static_cast<std::size_t>(i) * 100, 'x'));
    tree.file("hub/c/" + std::to_string(i), std::string(10000, 'x'));
  }
  struct Case {
    int64_t limit;
    int64_t files;
    int64_t bytes;
  };
  // Only files count. Name order is 1, 10, 2, 3...: 9 files of a/ are 1 + 10 + 2 + ... + 8, and
  // 5 of b/ 100 + 1000 + 200 + 300 + 400.
  const Case cases[] = {
      {0, 0, 0}, {9, 9, 46}, {10, 10, 55}, {15, 15, 55 + 2000}, {20000, 30, 55 + 5500 + 100000}};
  for (const Case& c : cases) {
    const DirTotals totals = DirSummary(tree.path("hub"), "", c.limit);
    EXPECT_EQ(totals.Files, c.files) << c.limit;
    EXPECT_EQ(totals.Bytes, c.bytes) << c.limit;
  }
}

// A store of many small directories reports its files up to the limit; a tree of nothing but
// directories still ends, and says so.
TEST(DirSummary, DirectoriesDoNotCountButTheyEndTheWalkAtLast) {
  TempDir temp;
  FileTree tree(temp);
  for (int i = 0; i < 50; ++i) {
    for (int f = 0; f < 5; ++f) tree.file("hub/d" + std::to_string(100 + i) + "/" + std::to_string(f), "x");
  }
  EXPECT_EQ(DirSummary(tree.path("hub"), "", 200).Files, 200);
  EXPECT_EQ(DirSummary(tree.path("hub"), "", 20000).Files, 250);

  for (int i = 0; i < 30; ++i) tree.dir("empty/d" + std::to_string(100 + i) + "/inner");
  tree.file("empty/z/blob", "1234");
  testsupport::CapturedLog log;
  EXPECT_EQ(DirSummary(tree.path("empty"), "", 7).Files, 0);
  EXPECT_THAT(log.text(), HasSubstr("directory summary of " + base::quote(tree.path("empty")) +
                                    " stopped after 56 entries with 0 files counted"));
  EXPECT_EQ(DirSummary(tree.path("empty"), "", 8).Files, 1);
}

TEST(DirSummary, PrefixFiltersOnlyTheFirstLevel) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("hub/version.txt", "1");
  tree.file("hub/models--x/blob", "22");
  tree.file("hub/models--x/sub/datasets--y/blob", "333");
  tree.file("hub/datasets--x/blob", "4444");
  tree.file("hub/Models--z/blob", "55555");
  const DirTotals totals = DirSummary(tree.path("hub"), "models--", 20000);
  EXPECT_EQ(totals.Files, 3);
  EXPECT_EQ(totals.Bytes, 6);
  EXPECT_EQ(DirSummary(tree.path("hub"), "", 20000).Files, 5);
}

TEST(DirSummary, LinksAreNeitherFollowedNorCounted) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("store/blob", "1234");
  tree.file("outside/big", std::string(1000, 'x'));
  if (!tree.link("store", "store/loop") || !tree.link("outside/big", "store/big")) {
    GTEST_SKIP() << "this system refuses symbolic links";
  }
  const DirTotals totals = DirSummary(tree.path("store"), "", 20000);
  EXPECT_EQ(totals.Files, 1);
  EXPECT_EQ(totals.Bytes, 4);
}

TEST(DirSummary, MissingRootCountsNothing) {
  TempDir temp;
  const DirTotals totals = DirSummary(temp.path("missing"), "", 20000);
  EXPECT_EQ(totals.Files, 0);
  EXPECT_EQ(totals.Bytes, 0);
}

}  // namespace
}  // namespace tarnview::collectors
