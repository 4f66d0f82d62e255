/*
 * Checks listing, the entry limit and stat without following links. Most tests use real files,
 * while the limit is tested by feeding names straight into a DirectoryListing, which makes their
 * order of arrival exact. Listings are compared as text that describe builds from sorted entries.
 */
#include "platform/files/directory_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/file_tree.h"

namespace tarnview::platform {
namespace {

using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;

// Writes name:kind for each entry and adds :size only for regular files with details, since a
// directory's size depends on the file system. The copy taken by value leaves the caller's listing
// unsorted and untrimmed.
std::string describe(DirectoryListing listing) {
  listing.sortByName();
  std::string text;
  for (const auto& entry : listing.entries()) {
    text += listing.name(entry);
    text += ':';
    text += std::to_string(static_cast<int>(entry.info.kind));
    if (entry.detailed && entry.info.kind == FileKind::Regular) {
      text += ':';
      text += std::to_string(entry.info.size);
    }
    text += ' ';
  }
  return text;
}

TEST(Directory, ListsKindsWithoutDotEntries) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("d/b.bin", "12345");
  tree.dir("d/a");
  tree.file("d/.c", "");
  const auto listing = listDirectory(tree.path("d"));
  ASSERT_TRUE(listing);
  EXPECT_TRUE(listing->complete());
  const std::string dir = std::to_string(static_cast<int>(FileKind::Directory));
  const std::string file = std::to_string(static_cast<int>(FileKind::Regular));
  // The dot sorts before letters in byte order, so .c comes first; it also shows that only "." and
  // ".." are dropped, not every hidden name.
  const std::string text = describe(*listing);
  // Sizes come with the listing only where the system gives them for free.
  EXPECT_TRUE(text == ".c:" + file + " a:" + dir + " b.bin:" + file + " " ||
              text == ".c:" + file + ":0 a:" + dir + " b.bin:" + file + ":5 ")
      << text;
}

TEST(Directory, ABoundedListingKeepsTheFirstNamesInByteOrder) {
  struct Case {
    std::size_t maxEntries;
    std::vector<std::string> added;
    std::string kept;
    bool cut;
  };
  std::vector<std::string> descending;  // every name replaces the greatest kept: many rewrites
  for (int i = 9999; i >= 0; --i) descending.push_back("entry-" + std::to_string(i));
  // In the first case five names never reach the batch size of 6, so the trimming happens in
  // sortByName. A limit equal to the number of names is not a cut, while a limit of 0 keeps
  // nothing yet still counts as one.
  const Case cases[] = {
      {3, {"d", "b", "e", "a", "c"}, "a:0 b:0 c:0 ", true},
      {5, {"d", "b", "e", "a", "c"}, "a:0 b:0 c:0 d:0 e:0 ", false},
      {0, {"a"}, "", true},
      {DirectoryListing::kAllEntries, {"b", "a"}, "a:0 b:0 ", false},
      {3, descending, "entry-0:0 entry-1:0 entry-10:0 ", true},
  };
  for (const Case& c : cases) {
    DirectoryListing listing(c.maxEntries);
    for (const std::string& name : c.added) listing.add(name, FileInfo{FileKind::Directory}, false);
    EXPECT_EQ(describe(listing), c.kept) << c.maxEntries;
    // The count of names read decides this, so it holds although only describe's copy was trimmed.
    EXPECT_EQ(listing.cut(), c.cut) << c.maxEntries;
    EXPECT_EQ(listing.read(), c.added.size()) << c.maxEntries;
  }
}

TEST(Directory, StatDoesNotFollowLinks) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("target", "12345");
  // The plain file comes first, so that this part is checked even where links are refused.
  const auto file = statNoFollow(tree.path("target"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->kind, FileKind::Regular);
  EXPECT_EQ(file->size, 5);
  EXPECT_EQ(statNoFollow(temp.path()).value().kind, FileKind::Directory);
  if (!tree.link("target", "link") || !tree.link("", "dirlink")) {
    GTEST_SKIP() << "this system refuses symbolic links";
  }
  EXPECT_EQ(statNoFollow(tree.path("link")).value().kind, FileKind::Link);
  EXPECT_EQ(statNoFollow(tree.path("dirlink")).value().kind, FileKind::Link);
  const auto listing = listDirectory(temp.path());
  ASSERT_TRUE(listing);
  // Kinds from the listing must agree with statNoFollow: everything here except the target is a
  // link.
  for (const auto& entry : listing->entries()) {
    if (listing->name(entry) != "target") {
      EXPECT_EQ(entry.info.kind, FileKind::Link) << listing->name(entry);
    }
  }
}

TEST(Directory, PlainDirectoryIsOnlyTheDirectoryItself) {
  TempDir temp;
  FileTree tree(temp);
  // The non-ASCII name also takes the path through the UTF-16 conversion on Windows.
  tree.file("Änne/file", "x");
  EXPECT_TRUE(isPlainDirectory(tree.path("Änne")));
  EXPECT_FALSE(isPlainDirectory(tree.path("Änne/file")));
  EXPECT_FALSE(isPlainDirectory(tree.path("missing")));
  if (!tree.link("Änne", "link")) GTEST_SKIP() << "this system refuses symbolic links";
  // The link leads to a real directory, so following it would give true.
  EXPECT_FALSE(isPlainDirectory(tree.path("link")));
}

TEST(Directory, MissingOrNotADirectoryFails) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("plain", "x");
  // A missing path and a plain file fail for different reasons, but both errors must name the
  // path.
  for (const std::string& path : {tree.path("missing"), tree.path("plain")}) {
    const auto listing = listDirectory(path);
    ASSERT_FALSE(listing) << path;
    EXPECT_NE(listing.error().text().find(path), std::string::npos) << listing.error().text();
  }
  EXPECT_FALSE(statNoFollow(tree.path("missing")));
}

}  // namespace
}  // namespace tarnview::platform
