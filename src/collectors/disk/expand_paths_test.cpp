/*
 * Checks how patterns turn into paths, first as text alone with a given path style, then against a
 * real temporary tree. The fixture's helper passes the temporary directory as the one home, so
 * "~/root" is the tree that its constructor builds. Results are compared as whole lists, which
 * pins order and duplicates as well as membership. Tests that need links or many files add them to
 * the same tree before they expand.
 */
#include "collectors/disk/expand_paths.h"

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "base/text/quote.h"
#include "testsupport/captured_log.h"
#include "testsupport/file_tree.h"

namespace tarnview::collectors {
namespace {

using Paths = std::vector<std::string>;
using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;
using ::testing::HasSubstr;

TEST(ExpandPaths, TildeAndSlashesWithoutTouchingTheDisk) {
  const Paths homes{"C:\\Users\\a", "C:\\Users\\b"};
  struct Case {
    Paths patterns;
    Paths homes;
    Paths want;
  };
  // Each "~" pattern gives one path per home, so an empty list of homes gives none. Duplicates are
  // told after the slashes are converted, which is why "D:/b" and "D:\b" count as one.
  const Case cases[] = {
      {{"~/.lmstudio/models"},
       homes,
       {"C:\\Users\\a\\.lmstudio\\models", "C:\\Users\\b\\.lmstudio\\models"}},
      {{"~/.lmstudio/models"}, {}, {}},
      {{"C:/ProgramData/Ollama/models/blobs"}, homes, {"C:\\ProgramData\\Ollama\\models\\blobs"}},
      {{"~x"}, {"C:\\Users\\a"}, {"C:\\Users\\ax"}},
      // The same text twice comes back once, in the order first seen.
      {{"D:/b", "~/x", "D:\\b", "C:/Users/a/x"},
       homes,
       {"D:\\b", "C:\\Users\\a\\x", "C:\\Users\\b\\x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandPaths(c.patterns, c.homes, platform::PathStyle::Windows), c.want)
        << c.patterns.front();
  }
  EXPECT_EQ(ExpandPaths({"~/.ollama", "/usr/bin/ollama"}, {"/home/a"}, platform::PathStyle::Posix),
            (Paths{"/home/a/.ollama", "/usr/bin/ollama"}));
}

class ExpandPathsGlob : public ::testing::Test {
 protected:
  ExpandPathsGlob() : tree(temp) {
    // Created out of name order (b before a, m5 before m2), so a sorted result cannot come from
    // the order of creation.
    tree.file("root/b/m1");
    tree.file("root/a/m5");
    tree.file("root/a/m2");
    tree.file("root/.hidden/m3");
    tree.file("root/a/n1");
    tree.file("root/file.txt");
  }
  Paths expand(const Paths& patterns) { return ExpandPaths(patterns, {temp.path()}); }

  // Stays above the tree, which is constructed from it: members are built in declaration order.
  TempDir temp;
  FileTree tree;
};

TEST_F(ExpandPathsGlob, MatchesEachLevelInNameOrderDotNamesIncluded) {
  // "." sorts before the letters, so .hidden comes first. file.txt matches the first "*" too, but
  // has no level below it.
  EXPECT_EQ(expand({"~/root/*/m*"}), (Paths{tree.path("root/.hidden/m3"), tree.path("root/a/m2"),
                                            tree.path("root/a/m5"), tree.path("root/b/m1")}));
  // "?" takes exactly one character, which leaves out .hidden, and [1-2] leaves out m5.
  EXPECT_EQ(expand({"~/root/?/[mn][1-2]"}),
            (Paths{tree.path("root/a/m2"), tree.path("root/a/n1"), tree.path("root/b/m1")}));
  // "[^.]" refuses the leading dot of .hidden, and "[^2]" drops m2.
  EXPECT_EQ(expand({"~/root/[^.]*/m[^2]"}),
            (Paths{tree.path("root/a/m5"), tree.path("root/b/m1")}));
}

TEST_F(ExpandPathsGlob, NamesAfterTheFirstWildcardKeepTheirLetterCase) {
  EXPECT_EQ(expand({"~/root/*/M*"}), Paths{});
  // M2 holds no wildcard, yet a mere existence check would find m2 on a disk that ignores letter
  // case; the empty result calls for comparing names exactly.
  EXPECT_EQ(expand({"~/root/*/M2"}), Paths{});
  EXPECT_EQ(expand({"~/root/*/m2"}), Paths{tree.path("root/a/m2")});
}

TEST_F(ExpandPathsGlob, NothingForMalformedOrMissing) {
  EXPECT_EQ(expand({"~/root/[a-/m2"}), Paths{});
  // The bad bracket is in the last element, so the directories matched by "*" before it must not
  // yield anything either.
  EXPECT_EQ(expand({"~/root/*/m2["}), Paths{});
  EXPECT_EQ(expand({"~/missing/*"}), Paths{});
  EXPECT_EQ(expand({"~/root/file.txt/*"}), Paths{});
}

TEST_F(ExpandPathsGlob, PlainPathsAreKeptWhetherOrNotTheyExistAndComeOnce) {
  // "m[2]" finds m2 again and is dropped as a duplicate, while "nothing" stays because it has no
  // wildcard.
  EXPECT_EQ(expand({"~/root/a/m2", "~/root/a/m[2]", "~/root/nothing"}),
            (Paths{tree.path("root/a/m2"), tree.path("root/nothing")}));
}

// A home of links to one directory of many stands for their product; the links are not entered,
// and a link is still found where it is the last element.
TEST_F(ExpandPathsGlob, LinksAreFoundButNotEntered) {
  tree.file("elsewhere/d1/venv/marker");
  if (!tree.link("elsewhere", "root/farm1") ||
      !tree.link("elsewhere/d1/venv", "root/a/venv")) {
    GTEST_SKIP() << "this system refuses symbolic links";
  }
  // Reaching d1/venv would mean entering farm1 through the first "*".
  EXPECT_EQ(expand({"~/root/*/*/venv"}), Paths{});
  EXPECT_EQ(expand({"~/root/*/venv"}), Paths{tree.path("root/a/venv")});
  EXPECT_EQ(expand({"~/root/farm*"}), Paths{tree.path("root/farm1")});
  // Here farm1 is spelled out ahead of the first wildcard, so the link is followed.
  EXPECT_EQ(expand({"~/root/farm1/*/venv"}), Paths{tree.path("root/farm1/d1/venv")});
}

TEST_F(ExpandPathsGlob, APatternStopsAtItsBudgetOfPathsAndSaysSo) {
  for (std::size_t i = 0; i < kExpansionPaths + 5; ++i) tree.file("many/f" + std::to_string(i));
  testsupport::CapturedLog log;
  const Paths found = expand({"~/many/*"});
  EXPECT_EQ(found.size(), kExpansionPaths);
  EXPECT_EQ(found.front(), tree.path("many/f0"));
  // All 10000 + 5 entries are listed, far below the entry budget, so it is the path budget that
  // cuts the result.
  EXPECT_THAT(log.text(), HasSubstr("path pattern " + base::quote(platform::joinPath(platform::nativePathStyle(),
                                                                   {tree.path("many"), "*"})) +
                                    " cut: stopped after listing 10005 entries and finding 10000 "
                                    "paths; the rest were left out"));
}

}  // namespace
}  // namespace tarnview::collectors
