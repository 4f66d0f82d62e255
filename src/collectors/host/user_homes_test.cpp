/*
 * Runs homesIn over a temporary profiles directory, so the results do not depend on the machine's
 * real users. The fixture builds the directories and a layout with Windows' skipped names and case
 * rule but "/" as separator, which lets the tests run on either system.
 */
#include "collectors/host/user_homes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A profiles directory as Windows sets it up, with one user and a stray file.
class UserHomesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Users", "Users/Alice", "Users/Default", "Users/Public", "Other"}) {
      std::filesystem::create_directories(dir.dir() / name);
    }
    // A plain file among the profiles must not be taken for a home.
    ASSERT_TRUE(platform::writeFile(dir.path("Users/notes.txt"), "x", 0600));
  }

  HomeLayout layout(std::optional<std::string> ownHome, bool ignoreCase = true) const {
    return HomeLayout{dir.path("Users"),
                      '/',
                      {"public", "default", "default user", "all users"},
                      std::move(ownHome),
                      ignoreCase};
  }
  std::string profile(const std::string& name) const { return dir.path("Users") + "/" + name; }

  testsupport::TempDir dir;
};

TEST_F(UserHomesTest, ProfileFoldersThenOwnHome) {
  EXPECT_THAT(homesIn(layout(std::nullopt)), ElementsAre(profile("Alice")));
  EXPECT_THAT(homesIn(layout(dir.path("Other"))), ElementsAre(profile("Alice"), dir.path("Other")));
  // A home that does not exist is dropped by the directory check, an empty one before it.
  EXPECT_THAT(homesIn(layout(dir.path("Missing"))), ElementsAre(profile("Alice")));
  EXPECT_THAT(homesIn(layout("")), ElementsAre(profile("Alice")));
}

TEST_F(UserHomesTest, OwnHomeAlreadyListedIsNotRepeated) {
  EXPECT_THAT(homesIn(layout(profile("Alice"))), ElementsAre(profile("Alice")));
  // Lower-cased, both spellings give the same key, and the listed one came first.
  EXPECT_THAT(homesIn(layout(profile("ALICE"))), ElementsAre(profile("Alice")));
}

TEST_F(UserHomesTest, EntriesInByteOrderWithoutSkippedNamesOrLinks) {
  for (const char* name : {"bob", "Zed", "ALL USERS", "Ärni"}) {
    std::filesystem::create_directory(dir.dir() / "Users" / testsupport::TempDir::utf8Path(name));
  }
  // Creating a link can be refused, on Windows for lack of a privilege. The error is ignored
  // because the expected list is the same with or without the link.
  std::error_code error;
  std::filesystem::create_directory_symlink(dir.dir() / "Other", dir.dir() / "Users" / "Linked",
                                            error);
  // Bytes decide the order: "A" is 0x41, "Z" 0x5A, "b" 0x62, and "Ä" starts with 0xC3 in UTF-8.
  // "ALL USERS" is skipped because names are lower-cased before the comparison.
  EXPECT_THAT(homesIn(layout(std::nullopt)),
              ElementsAre(profile("Alice"), profile("Zed"), profile("bob"), profile("Ärni")));
}

TEST_F(UserHomesTest, MissingProfilesDirectoryLeavesOwnHome) {
  HomeLayout missing = layout(dir.path("Other"));
  missing.profilesDir = dir.path("NoSuchDir");
  EXPECT_THAT(homesIn(missing), ElementsAre(dir.path("Other")));
  missing.ownHome.reset();
  EXPECT_THAT(homesIn(missing), IsEmpty());
}

}  // namespace
}  // namespace tarnview::collectors
