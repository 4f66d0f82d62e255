/*
 * Checks how the answer of the PowerShell host query ends up in SysInfo. The fixture puts a fake
 * tool at PowerShellPath, each test sets the answer it gives, and CollectSysInfo then runs as a
 * whole.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "collectors/host/sys_info_collector.h"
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

class CollectSysInfoWindows : public ::testing::Test {
 protected:
  void SetUp() override { tools_.install(PowerShellPath()); }
  testsupport::FakeTools tools_;
};

TEST_F(CollectSysInfoWindows, DecodesTheHostQuery) {
  // Four backslashes here are two in the JSON text and one in the decoded user name,
  // CONTOSO\alice.
  tools_.respond("powershell", kQueryArguments,
                 "{\"caption\":\"Microsoft Windows 11 Pro\",\"user\":\"CONTOSO\\\\alice\","
                 "\"serial\":\"7XK2L33\",\"version\":\"10.0.22631\","
                 "\"model\":\"Dell Inc. XPS 13\"}\r\n");
  const SysInfo info = CollectSysInfo();
  EXPECT_EQ(info.OS, "windows");
  EXPECT_EQ(info.Arch, "amd64");
  EXPECT_FALSE(info.Hostname.empty());
  // The caption loses its leading "Microsoft" and the version is appended.
  EXPECT_EQ(info.OSVersion, "Windows 11 Pro 10.0.22631");
  EXPECT_EQ(info.Model, "Dell Inc. XPS 13");
  EXPECT_EQ(info.Serial, "7XK2L33");
  // Only the part after the domain's backslash is kept.
  EXPECT_EQ(info.ConsoleUser, "alice");
  EXPECT_LE(info.IPs.size(), 8u);
}

TEST_F(CollectSysInfoWindows, FailedQueryLeavesItsFieldsEmpty) {
  // The answer carries a readable caption and version, so the empty fields below show that a
  // failed run's output is not used.
  tools_.respond("powershell", "*", "{\"caption\":\"Windows\",\"version\":\"10\"}", 1);
  const SysInfo info = CollectSysInfo();
  EXPECT_EQ(info.OS, "windows");
  EXPECT_EQ(info.OSVersion, "");
  EXPECT_EQ(info.ConsoleUser, "");
}

}  // namespace
}  // namespace tarnview::collectors
