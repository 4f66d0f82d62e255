/*
 * Runs the file system matchers against real files in a temporary directory. That directory is the
 * inventory's only home, so a rule path such as "~/full" resolves inside it, and each test builds
 * its tree before running a matcher. Expected lines are built with tree.path, since the
 * directory's location differs from run to run.
 */
#include "rules/file_system_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/mebibytes.h"
#include "testsupport/file_tree.h"
#include "testsupport/stub_inventory_source.h"

namespace tarnview::rules {
namespace {

using tarnview::base::kMiB;
using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Members are initialised in the order they are declared, so temp must stay ahead of tree and
// inventory, which are built from it, and machine ahead of the inventory that refers to it.
class FileSystemMatchers : public ::testing::Test {
 protected:
  FileSystemMatchers() : tree(temp), inventory(machine, {temp.path()}) {}

  std::vector<std::string> run(Matcher matcher, Match match) {
    return matcher(match, inventory).lines;
  }

  TempDir temp;
  FileTree tree;
  tarnview::testsupport::StubInventorySource machine;
  Inventory inventory;
};

TEST_F(FileSystemMatchers, PathReportsDirectoriesFilesAndEntryCounts) {
  tree.dir("Programs/Ollama");
  tree.dir("empty");
  tree.file("full/a");
  // Only direct children count as entries: "full" holds "a" and "b", hence 2, and the nested "c"
  // is not added.
  tree.file("full/b/c");
  tree.file("ollama.exe", "12345");
  Match plain;
  plain.Paths = {"~/Programs/Ollama", "~/ollama.exe", "~/missing", "~/empty"};
  EXPECT_THAT(run(matchPath, plain),
              ElementsAre(tree.path("Programs/Ollama"), tree.path("ollama.exe") + " (5 B)",
                          tree.path("empty")));
  Match nonEmpty;
  nonEmpty.Paths = {"~/empty", "~/full", "~/ollama.exe"};
  nonEmpty.NonEmpty = true;
  EXPECT_THAT(run(matchPath, nonEmpty),
              ElementsAre(tree.path("full") + " (2 entries)", tree.path("ollama.exe") + " (5 B)"));
}

TEST_F(FileSystemMatchers, LinksArePassedOverEvenWhenTheirTargetExists) {
  tree.file("store/blob", std::string(10, 'x'));
  if (!tree.link("store", "linked") || !tree.link("store/blob", "blob-link")) {
    GTEST_SKIP() << "this system refuses symbolic links";
  }
  Match match;
  match.Paths = {"~/linked", "~/blob-link"};
  EXPECT_THAT(run(matchPath, match), IsEmpty());
  EXPECT_THAT(run(matchDirNonEmpty, match), IsEmpty());
}

TEST_F(FileSystemMatchers, DirNonEmptyNeedsOneFileAndTheMinimumTotal) {
  for (const char* file : {"three/a", "three/b", "three/c", "two/a", "two/b"}) {
    // Three files of 40 MiB make 120 and pass the minimum of 100, while two make 80 and fail.
    // Sparse files give these sizes without writing the data.
    tree.sparseFile(file, "", 40 * kMiB);
  }
  tree.file("one/tiny", "1");
  tree.dir("none");
  tree.file("hub/datasets--x/blob", std::string(300, 'x'));
  tree.file("hub/models--y/blob", std::string(200, 'x'));
  Match match;
  match.Paths = {"~/three", "~/two", "~/missing"};
  match.MinTotalMB = 100;
  EXPECT_THAT(run(matchDirNonEmpty, match),
              ElementsAre(tree.path("three") + " (3 files, 120.0 MB)"));
  match.Paths = {"~/one", "~/none"};
  // With no minimum, "none" can be rejected only for having no files, while a single byte is
  // enough for "one".
  match.MinTotalMB = 0;
  EXPECT_THAT(run(matchDirNonEmpty, match), ElementsAre(tree.path("one") + " (1 files, 1 B)"));
  match.Paths = {"~/hub"};
  // The prefix leaves out the 300 bytes under "datasets--x", so the total is 200 rather than 500.
  match.NamePrefix = "models--";
  EXPECT_THAT(run(matchDirNonEmpty, match), ElementsAre(tree.path("hub") + " (1 files, 200 B)"));
  match.NamePrefix = "snapshots--";
  EXPECT_THAT(run(matchDirNonEmpty, match), IsEmpty());
}

TEST_F(FileSystemMatchers, FileContainsNamesEveryWordFound) {
  tree.file(".continue/config.json",
            R"({"apiBase": "http://LOCALHOST:11434", "provider": "ollama"})");
  tree.file(".aider.conf.yml", "model: gpt-4");
  Match match;
  match.Paths = {"~/.continue/config.json", "~/.aider.conf.yml"};
  // Words are reported in the rule's order and spelling, not the file's: "ollama" comes first
  // although it appears later in the text, and LOCALHOST is reported in lower case.
  match.Substrings = {"ollama", "lmstudio", "localhost:11434"};
  match.MaxSizeKB = 1024;
  EXPECT_THAT(run(matchFileContains, match), ElementsAre(tree.path(".continue/config.json") +
                                                         " mentions ollama, localhost:11434"));
}

TEST(MatcherTable, FileSystemTypesHaveTheirMatchers) {
  EXPECT_EQ(findMatcher("path"), Matcher{matchPath});
  EXPECT_EQ(findMatcher("dir_nonempty"), Matcher{matchDirNonEmpty});
  EXPECT_EQ(findMatcher("file_contains"), Matcher{matchFileContains});
}

}  // namespace
}  // namespace tarnview::rules
