/*
 * Checks the root taken from SystemRoot and the fallback, which an unset and an empty variable
 * must share.
 */
#include "platform/files/system32.h"

#include <gtest/gtest.h>

#include <optional>

#include "testsupport/scoped_env.h"

namespace tarnview::platform {
namespace {

TEST(System32, FollowsSystemRoot) {
  {
    const testsupport::ScopedEnv unset("SystemRoot", std::nullopt);
    EXPECT_EQ(system32("tasklist.exe"), "C:\\Windows\\System32\\tasklist.exe");
  }
  {
    const testsupport::ScopedEnv empty("SystemRoot", "");
    EXPECT_EQ(system32("tasklist.exe"), "C:\\Windows\\System32\\tasklist.exe");
  }
  // The trailing backslash must not be doubled where the root meets System32.
  const testsupport::ScopedEnv other("SystemRoot", "D:\\WinNT\\");
  EXPECT_EQ(system32("netstat.exe"), "D:\\WinNT\\System32\\netstat.exe");
}

}  // namespace
}  // namespace tarnview::platform
