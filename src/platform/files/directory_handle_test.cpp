/*
 * Exercises opening, descending, listing and stat through directory handles on real trees. The
 * trees are built below a temporary directory, and listings are compared as one sorted string of
 * names. Cases that need symbolic links are skipped where the system refuses them.
 */
#include "platform/files/directory_handle.h"

#include <gtest/gtest.h>

#include "testsupport/file_tree.h"

namespace tarnview::platform {
namespace {

using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;

// Takes the listing by value because sorting reorders it and drops entries past the limit. Each
// name is followed by a space, so a.txt and sub give "a.txt sub " with a trailing space.
std::string names(DirectoryListing listing) {
  listing.sortByName();
  std::string text;
  for (const auto& entry : listing.entries()) {
    text += listing.name(entry);
    text += ' ';
  }
  return text;
}

TEST(DirectoryHandle, GoesDownByNameAndListsEachLevel) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("root/a.txt");
  tree.file("root/sub/b.txt");
  tree.file("root/sub/deeper/c.txt");
  auto root = DirectoryHandle::open(tree.path("root"));
  ASSERT_TRUE(root) << root.error().text();
  EXPECT_EQ(names(root->list().value()), "a.txt sub ");
  auto sub = root->openChild("sub", tree.path("root/sub"));
  ASSERT_TRUE(sub) << sub.error().text();
  EXPECT_EQ(names(sub->list().value()), "b.txt deeper ");
  EXPECT_EQ(names(sub->list().value()), "b.txt deeper ") << "a second listing starts over";
  // The bare "deeper" passed as path is no valid full path; the call still works because only the
  // name is used to find the directory.
  EXPECT_EQ(names(sub->openChild("deeper", "deeper").value().list().value()), "c.txt ");

  // A regular file must be refused, and the error has to carry the full path given, not just the
  // name.
  const auto file = root->openChild("a.txt", tree.path("root/a.txt"));
  ASSERT_FALSE(file);
  EXPECT_NE(file.error().text().find(tree.path("root/a.txt")), std::string::npos);
  EXPECT_FALSE(root->openChild("missing", "missing"));
  EXPECT_FALSE(DirectoryHandle::open(tree.path("root/a.txt")));
}

TEST(DirectoryHandle, AListingInPiecesKeepsOnlyTheFirstNames) {
  TempDir temp;
  FileTree tree(temp);
  // Starting at 100000 gives all names six digits, so byte order equals numeric order and the
  // first three are known.
  for (int i = 0; i < 500; ++i) tree.file("many/" + std::to_string(100000 + i));
  auto many = DirectoryHandle::open(tree.path("many"));
  ASSERT_TRUE(many) << many.error().text();
  const DirectoryListing first = many->list(3).value();
  EXPECT_EQ(names(first), "100000 100001 100002 ");
  EXPECT_TRUE(first.cut());
  // The same handle is listed again without a limit: all 500 entries must return, so neither the
  // read position nor the earlier limit of 3 may carry over.
  const DirectoryListing all = many->list().value();
  EXPECT_EQ(all.entries().size(), 500U);
  EXPECT_FALSE(all.cut());
}

TEST(DirectoryHandle, RefusesLinksToDirectories) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("elsewhere/secret.txt");
  tree.dir("root");
  if (!tree.link("elsewhere", "root/link") || !tree.link("elsewhere", "rootlink")) {
    GTEST_SKIP() << "this system refuses symbolic links";
  }
  auto root = DirectoryHandle::open(tree.path("root"));
  ASSERT_TRUE(root);
  // The link points to a real directory, so only the refusal to follow links can make these opens
  // fail.
  EXPECT_FALSE(root->openChild("link", tree.path("root/link")));
  EXPECT_FALSE(DirectoryHandle::open(tree.path("rootlink")));
}

// An entry's metadata read through its open directory must be what its full path gives: the
// size of a file, a link as a link, and an error naming the path for a missing entry.
TEST(DirectoryHandle, StatsEntriesAsTheirFullPathWould) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("root/data.bin", std::string(1234, 'x'));
  tree.dir("root/sub");
  const bool linked = tree.link("data.bin", "root/link");
  auto root = DirectoryHandle::open(tree.path("root"));
  ASSERT_TRUE(root);
  for (const std::string name : {"data.bin", "sub", "link"}) {
    // Without link support the other two names are still checked, instead of skipping the whole
    // test.
    if (name == "link" && !linked) continue;
    const auto relative = root->statChild(name, tree.path("root/" + name));
    const auto full = statNoFollow(tree.path("root/" + name));
    ASSERT_TRUE(relative && full) << name;
    EXPECT_EQ(relative->kind, full->kind) << name;
    EXPECT_EQ(relative->size, full->size) << name;
  }
  // Compared with the known length as well, since two equally wrong sizes would pass the loop
  // above.
  EXPECT_EQ(root->statChild("data.bin", tree.path("root/data.bin")).value().size, 1234);

  const auto missing = root->statChild("missing", tree.path("root/missing"));
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().text().find(tree.path("root/missing")), std::string::npos);
}

}  // namespace
}  // namespace tarnview::platform
