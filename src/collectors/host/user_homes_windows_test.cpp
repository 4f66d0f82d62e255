/*
 * Points SystemDrive and USERPROFILE at a temporary directory, so that UserHomes reads a made-up
 * drive through the real systemHomeLayout. Each ScopedEnv covers one case.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "collectors/host/user_homes.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

using ::testing::ElementsAre;

TEST(UserHomesWindows, ProfilesUnderTheSystemDriveAndOwnProfile) {
  testsupport::TempDir drive;
  for (const char* name : {"Users\\Alice", "Users\\Public", "Users\\Default User", "Agent",
                           "Windows\\System32\\config\\systemprofile"}) {
    std::filesystem::create_directories(drive.dir() / name);
  }
  testsupport::ScopedEnv systemDrive("SystemDrive", drive.path());
  const std::string alice = drive.path() + "\\Users\\Alice";
  {
    // This directory exists, so it is its name that keeps it out, and the capitals show that the
    // name is compared without regard to case.
    testsupport::ScopedEnv profile("USERPROFILE",
                                   drive.path() + "\\Windows\\System32\\Config\\SystemProfile");
    EXPECT_THAT(UserHomes(), ElementsAre(alice));
  }
  {
    // The own profile in another spelling is the one already listed.
    testsupport::ScopedEnv profile("USERPROFILE", drive.path() + "\\users\\ALICE");
    EXPECT_THAT(UserHomes(), ElementsAre(alice));
  }
  testsupport::ScopedEnv profile("USERPROFILE", drive.path() + "\\Agent");
  EXPECT_THAT(UserHomes(), ElementsAre(alice, drive.path() + "\\Agent"));
}

TEST(UserHomesWindows, WithoutSystemDriveProfilesAreUnderTheCurrentDrive) {
  // An unset variable counts as "", which leaves a path from the current drive's root.
  testsupport::ScopedEnv systemDrive("SystemDrive", std::nullopt);
  EXPECT_EQ(systemHomeLayout().profilesDir, "\\Users");
}

}  // namespace
}  // namespace tarnview::collectors
