/*
 * Checks the system paths, the PowerShell argument list and the directory test. The path tests
 * replace SystemRoot for the length of a scope and expect Windows separators whatever the
 * platform. The directory tests use real entries in a temporary directory, including links where
 * the system allows them.
 */
#include "collectors/system_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace tarnview::collectors {
namespace {

// Covers SystemRoot unset, empty and set. The inner blocks end each override before the next one
// begins.
TEST(SystemPaths, SystemDirectoryFollowsSystemRoot) {
  {
    const tarnview::testing::ScopedEnv unset("SystemRoot", std::nullopt);
    EXPECT_EQ(PowerShellPath(), "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
  }
  {
    const tarnview::testing::ScopedEnv empty("SystemRoot", "");
    EXPECT_EQ(system32("tasklist.exe"), "C:\\Windows\\System32\\tasklist.exe");
  }
  // The trailing backslash shows that joining does not double the separator.
  const tarnview::testing::ScopedEnv other("SystemRoot", "D:\\WinNT\\");
  EXPECT_EQ(system32("netstat.exe"), "D:\\WinNT\\System32\\netstat.exe");
}

// The order is compared exactly, as the script has to be the last argument, passed whole with its
// pipe character.
TEST(SystemPaths, PowerShellArgumentsEndWithTheScript) {
  EXPECT_THAT(powerShellArguments("Get-Date | ConvertTo-Json"),
              ::testing::ElementsAre("-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                                     "-Command", "Get-Date | ConvertTo-Json"));
}

TEST(SystemPaths, DirExistsOnlyForDirectories) {
  const tarnview::testing::TempDir dir;
  std::filesystem::create_directory(dir.dir() / "sub");
  std::ofstream(dir.dir() / "file.txt") << "x";
  EXPECT_TRUE(dirExists(dir.path("sub")));
  EXPECT_FALSE(dirExists(dir.path("file.txt")));
  EXPECT_FALSE(dirExists(dir.path("missing")));
  // An empty path names nothing and must give false without an exception.
  EXPECT_FALSE(dirExists(""));
}

TEST(SystemPaths, DirExistsFollowsLinks) {
  const tarnview::testing::TempDir dir;
  std::filesystem::create_directory(dir.dir() / "target");
  std::ofstream(dir.dir() / "file.txt") << "x";
  std::error_code error;
  std::filesystem::create_directory_symlink(dir.dir() / "target", dir.dir() / "link", error);
  // Creating links can need a privilege on Windows, so a refusal skips the test and does not fail
  // it.
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  std::filesystem::create_symlink(dir.dir() / "file.txt", dir.dir() / "file-link", error);
  // The target "gone" is never created, so following this link finds no directory.
  std::filesystem::create_directory_symlink(dir.dir() / "gone", dir.dir() / "dangling", error);
  EXPECT_TRUE(dirExists(dir.path("link")));
  EXPECT_FALSE(dirExists(dir.path("file-link")));
  EXPECT_FALSE(dirExists(dir.path("dangling")));
}

}  // namespace
}  // namespace tarnview::collectors
