/*
 * Exercises tree removal with directory links inside the tree and in place of it. What a link
 * points to must survive in both cases. Whether the link itself goes depends on systemsOwn(), so
 * the expectations branch on it.
 */
#include "platform/files/tree_removal.h"

#include <gtest/gtest.h>

#include "platform/files/directory_listing.h"
#include "platform/files/whole_file.h"
#include "testsupport/directory_links.h"
#include "testsupport/file_tree.h"
#include "testsupport/temp_dir.h"

namespace tarnview::platform {
namespace {

// Looks at the entry itself, so a link counts as present even when its target is gone.
bool exists(const std::string& path) { return statNoFollow(path).has_value(); }

// The links are made after the tree, so they go first.
struct LinkedTree {
  // The tree is built from dir, so dir has to be declared before it.
  testsupport::TempDir dir;
  testsupport::FileTree tree{dir};
  testsupport::DirectoryLinks links;
};

TEST(RemoveTree, RemovesEverythingBelowAndNothingALinkPointsTo) {
  LinkedTree t;
  t.tree.file("outside/kept/file", "keep");
  t.tree.file("tree/a/b/file", "x");
  t.tree.file("tree/a/read-only", "x");
  ASSERT_TRUE(writeFile(t.tree.path("tree/a/read-only"), "x", 0400));
  if (!t.links.make(t.tree.path("outside/kept"), t.tree.path("tree/a/dir-link"))) {
    GTEST_SKIP() << "no directory links can be made here";
  }

  removeTree(t.tree.path("tree"));

  EXPECT_EQ(readFile(t.tree.path("outside/kept/file")).value_or(""), "keep");
  EXPECT_FALSE(exists(t.tree.path("tree/a/b")));
  EXPECT_FALSE(exists(t.tree.path("tree/a/read-only")));
  if (t.links.systemsOwn()) {
    EXPECT_FALSE(exists(t.tree.path("tree")));
  } else {
    // A link that stays keeps its parent directories non-empty, so the tree itself is not expected
    // to go here.
    EXPECT_TRUE(exists(t.tree.path("tree/a/dir-link")));
  }
}

TEST(RemoveTree, RemovesALinkInPlaceOfTheTreeAndToleratesNothingThere) {
  LinkedTree t;
  t.tree.file("target/file", "keep");
  if (!t.links.make(t.tree.path("target"), t.tree.path("tree"))) {
    GTEST_SKIP() << "no directory links can be made here";
  }

  removeTree(t.tree.path("tree"));
  // Nothing exists at this path; the call only has to return quietly.
  removeTree(t.tree.path("missing"));

  EXPECT_EQ(readFile(t.tree.path("target/file")).value_or(""), "keep");
  EXPECT_EQ(exists(t.tree.path("tree")), !t.links.systemsOwn());
}

}  // namespace
}  // namespace tarnview::platform
