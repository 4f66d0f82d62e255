/*
 * Pins down the exact path and the exact argument order of a PowerShell launch.
 */
#include "collectors/powershell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "testsupport/scoped_env.h"

namespace tarnview::collectors {
namespace {

TEST(PowerShell, LivesInTheSystemDirectory) {
  // With SystemRoot unset, the path must still come out under C:\Windows.
  const testsupport::ScopedEnv unset("SystemRoot", std::nullopt);
  EXPECT_EQ(PowerShellPath(), "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
}

TEST(PowerShell, ArgumentsEndWithTheScript) {
  // The pipe stays inside the last argument: the script is passed whole, never split.
  EXPECT_THAT(powerShellArguments("Get-Date | ConvertTo-Json"),
              ::testing::ElementsAre("-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                                     "-Command", "Get-Date | ConvertTo-Json"));
}

}  // namespace
}  // namespace tarnview::collectors
