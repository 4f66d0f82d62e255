/*
 * Runs the state file functions on real files under a temporary directory that each test lays out
 * for itself. The tests cover the ordinary life of a file, the kinds of failure a caller must tell
 * apart, and a linked directory.
 */
#include "platform/state_protection/state_files.h"

#include <gtest/gtest.h>

#include "platform/files/directory_listing.h"
#include "platform/files/open_file.h"
#include "platform/files/whole_file.h"
#include "testsupport/directory_links.h"
#include "testsupport/file_tree.h"
#include "testsupport/temp_dir.h"

namespace tarnview::platform {
namespace {

using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;

// A failure of statNoFollow for whatever reason reads as absent here.
bool exists(const std::string& path) { return statNoFollow(path).has_value(); }

TEST(StateFiles, WholeFilesAreWrittenReplacedRenamedAndRemovedInTheirDirectory) {
  TempDir temp;
  FileTree tree{temp};
  tree.file("state/config.json", "old");
  const std::string config = tree.path("state/config.json");

  ASSERT_TRUE(writeStateFileAtomic(config, "new", 0600));
  // A failed read becomes an empty string, which differs from the expected text and so fails the
  // check as well.
  EXPECT_EQ(readStateFile(config).value_or(""), "new");
  EXPECT_FALSE(exists(config + ".tmp"));
  ASSERT_TRUE(writeStateFileDurable(tree.path("state/rules.tmp"), "rules", 0640));
  ASSERT_TRUE(renameStateFile(tree.path("state/rules.tmp"), tree.path("state/rules.json")));
  EXPECT_EQ(readStateFile(tree.path("state/rules.json")).value_or(""), "rules");
  ASSERT_TRUE(removeStateFile(config));
  EXPECT_FALSE(exists(config));

  // x.json lies beside the state directory, not in it, so the rename is refused with both full
  // paths in the text.
  const base::Status across = renameStateFile(tree.path("state/rules.json"), tree.path("x.json"));
  ASSERT_FALSE(across);
  EXPECT_EQ(across.error().text(), "rename " + tree.path("state/rules.json") + " " +
                                       tree.path("x.json") + ": not in one directory");
}

// The device key is made afresh only when its file is missing, never when it cannot be read.
TEST(StateFiles, AMissingFileOrDirectoryIsToldApart) {
  TempDir temp;
  FileTree tree{temp};
  tree.file("state/dir/file", "");
  // In the first path the directory exists and the file does not; in the second the directory
  // itself is missing. Both must carry FileMissing.
  for (const char* missing : {"state/device.key", "nowhere/device.key"}) {
    base::Result<std::string> read = readStateFile(tree.path(missing));
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find<FileMissing>(), nullptr) << missing;
  }
  // Something does exist at this name, so the read must fail without claiming that the file is
  // missing.
  base::Result<std::string> directory = readStateFile(tree.path("state/dir"));
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().find<FileMissing>(), nullptr);
}

TEST(StateFiles, NothingIsReadOrWrittenThroughALinkInPlaceOfTheDirectory) {
  TempDir temp;
  FileTree tree{temp};
  testsupport::DirectoryLinks links;
  tree.file("victim/config.json", "theirs");
  // "state" becomes a link to a directory that holds a config.json, so following it would let the
  // calls below find a file to work on.
  if (!links.make(tree.path("victim"), tree.path("state"))) GTEST_SKIP() << "no links here";
  const std::string config = tree.path("state/config.json");

  EXPECT_FALSE(readStateFile(config));
  EXPECT_FALSE(writeStateFileAtomic(config, "mine", 0600));
  EXPECT_FALSE(writeStateFile(config, "mine", 0600));
  EXPECT_FALSE(removeStateFile(config));
  EXPECT_EQ(readFile(tree.path("victim/config.json")).value_or(""), "theirs");
  // The atomic write starts with its temporary file, so a stray one here would show that the link
  // was followed.
  EXPECT_FALSE(exists(tree.path("victim/config.json.tmp")));
}

}  // namespace
}  // namespace tarnview::platform
