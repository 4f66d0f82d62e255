/*
 * Checks how Windows user homes are gathered from the Users directory and the process's own
 * profile. SystemDrive and USERPROFILE are overridden to point into a temporary tree, so no real
 * profiles are seen.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "collectors/user_homes.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace tarnview::collectors {
namespace {

using ::testing::ElementsAre;

TEST(UserHomesWindows, ProfilesUnderTheSystemDriveAndOwnProfile) {
  testing::TempDir drive;
  for (const char* name : {"Users\\Alice", "Users\\Public", "Users\\Default User", "Agent",
                           "Windows\\System32\\config\\systemprofile"}) {
    std::filesystem::create_directories(drive.dir() / name);
  }
  testing::ScopedEnv systemDrive("SystemDrive", drive.path());
  const std::string alice = drive.path() + "\\Users\\Alice";
  {
    // Spelled in other letter case than the directory created above, so leaving out the system
    // profile must not depend on case.
    testing::ScopedEnv profile("USERPROFILE",
                               drive.path() + "\\Windows\\System32\\Config\\SystemProfile");
    EXPECT_THAT(UserHomes(), ElementsAre(alice));
  }
  {
    // The same directory as Alice's in other case: it must appear once, in the spelling found
    // under Users.
    testing::ScopedEnv profile("USERPROFILE", drive.path() + "\\users\\ALICE");
    EXPECT_THAT(UserHomes(), ElementsAre(alice));
  }
  // A profile outside Users is added after those found there.
  testing::ScopedEnv profile("USERPROFILE", drive.path() + "\\Agent");
  EXPECT_THAT(UserHomes(), ElementsAre(alice, drive.path() + "\\Agent"));
}

TEST(UserHomesWindows, WithoutSystemDriveProfilesAreUnderTheCurrentDrive) {
  testing::ScopedEnv systemDrive("SystemDrive", std::nullopt);
  EXPECT_EQ(systemHomeLayout().profilesDir, "\\Users");
}

}  // namespace
}  // namespace tarnview::collectors
