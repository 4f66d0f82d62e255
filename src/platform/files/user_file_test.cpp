/*
 * Tests the behaviour of UserFile shared by the platforms, using real files. The cases move from a
 * plain read, through paths that must be refused, to a file replaced after it was seen.
 */
#include "platform/files/user_file.h"

#include <gtest/gtest.h>

#include "platform/files/open_file.h"
#include "testsupport/file_tree.h"

namespace tarnview::platform {
namespace {

using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;

TEST(UserFile, ReadsARegularFileAndDescribesTheOpenFile) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("settings.json", "0123456789");
  auto file = UserFile::open(tree.path("settings.json"));
  ASSERT_TRUE(file) << file.error().text();
  EXPECT_EQ(file->info().kind, FileKind::Regular);
  EXPECT_EQ(file->info().size, 10);
  // A number of 0 would switch off the comparison with an earlier look, so a real one is needed
  // here.
  EXPECT_NE(file->info().fileNumber, 0u);
  EXPECT_EQ(file->readUpTo(4).value(), "0123");
  // A limit beyond the end gives the whole file, not an error.
  EXPECT_EQ(readUserFilePrefix(tree.path("settings.json"), 100).value(), "0123456789");
}

TEST(UserFile, RefusesDirectoriesMissingFilesAndLinks) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("target", "secret");
  tree.dir("folder");
  EXPECT_FALSE(readUserFilePrefix(tree.path("folder"), 100));
  EXPECT_FALSE(readUserFilePrefix(tree.path("missing"), 100));
  // The link case comes last, so a system without symbolic links still runs the checks above.
  if (!tree.link("target", "link")) GTEST_SKIP() << "this system refuses symbolic links";
  const auto throughLink = readUserFilePrefix(tree.path("link"), 100);
  EXPECT_FALSE(throughLink) << "read through the link: " << throughLink.value();
}

TEST(UserFile, RefusesAFileSwappedInSinceItWasSeen) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("config.json", "seen");
  tree.file("other", "swapped in");
  FileInfo seenInfo;
  {
    // The block closes this file before the rename below, since an open handle can prevent
    // replacement on Windows; the copied info outlives it.
    const auto seen = UserFile::open(tree.path("config.json"));
    ASSERT_TRUE(seen);
    seenInfo = seen->info();
  }
  // An untouched file must still pass, which shows that the later refusal comes from the swap.
  EXPECT_TRUE(UserFile::open(tree.path("config.json"), &seenInfo));

  ASSERT_TRUE(renameReplacing(tree.path("other"), tree.path("config.json")));
  const auto swapped = readUserFilePrefix(tree.path("config.json"), 100, &seenInfo);
  ASSERT_FALSE(swapped) << "read the swapped file: " << swapped.value();
  // The error has to name the path, so that a log entry tells which file was refused.
  EXPECT_NE(swapped.error().text().find("config.json"), std::string::npos);
}

}  // namespace
}  // namespace tarnview::platform
