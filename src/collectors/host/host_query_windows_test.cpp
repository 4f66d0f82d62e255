/*
 * Puts a fake tool where PowerShell is expected and checks what the query function makes of its
 * answers. The success case accepts only the exact command line, while the failure case answers
 * any. Decoding itself is tested with platform_facts; here it matters that the arguments, the
 * run's result and the decoder fit together.
 */
#include "collectors/host/host_query_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "collectors/powershell.h"
#include "testsupport/fake_tool.h"

namespace tarnview::collectors {
namespace {

// The whole command line PowerShell must receive, so the fake answers nothing else.
constexpr const char* kQueryArguments =
    "-NoProfile -NonInteractive -ExecutionPolicy Bypass -Command "
    "$os=Get-CimInstance Win32_OperatingSystem; $cs=Get-CimInstance Win32_ComputerSystem; "
    "$b=Get-CimInstance Win32_BIOS; @{caption=$os.Caption; version=$os.Version; "
    "model=($cs.Manufacturer + ' ' + $cs.Model); serial=$b.SerialNumber; user=$cs.UserName} | "
    "ConvertTo-Json -Compress";

std::chrono::steady_clock::time_point inAMinute() {
  return std::chrono::steady_clock::now() + std::chrono::minutes(1);
}

class HostQueryWindows : public ::testing::Test {
 protected:
  // Installed at the path the query asks for, so the code under test runs the fake without knowing
  // it.
  void SetUp() override { tools_.install(PowerShellPath()); }
  testsupport::FakeTools tools_;
};

TEST_F(HostQueryWindows, DecodesTheHostQuery) {
  // Four backslashes here are two in the JSON and one in the decoded user, whose domain is then
  // cut off.
  tools_.respond("powershell", kQueryArguments,
                 "{\"caption\":\"Microsoft Windows 11 Pro\",\"user\":\"CONTOSO\\\\alice\","
                 "\"serial\":\"7XK2L33\",\"version\":\"10.0.22631\","
                 "\"model\":\"Dell Inc. XPS 13\"}\r\n");
  const std::optional<PlatformFacts> facts = platformFactsFromQuery(inAMinute());
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->OSVersion, "Windows 11 Pro 10.0.22631");
  EXPECT_EQ(facts->Model, "Dell Inc. XPS 13");
  EXPECT_EQ(facts->Serial, "7XK2L33");
  EXPECT_EQ(facts->ConsoleUser, "alice");
}

TEST_F(HostQueryWindows, FailedQueryGivesNothing) {
  // The reply is an object that would decode, so an empty result shows that a failed run is
  // rejected before its output is looked at.
  tools_.respond("powershell", "*", "{\"caption\":\"Windows\",\"version\":\"10\"}", 1);
  EXPECT_EQ(platformFactsFromQuery(inAMinute()), std::nullopt);
}

}  // namespace
}  // namespace tarnview::collectors
