/*
 * Reads the real machine and compares the records with what the whole collector reports. It
 * expects to run under the account that is logged in at the console, because the console user is
 * compared with the test's own user name.
 */
#include "collectors/host/host_records_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "collectors/host/sys_info_collector.h"
#include "platform/windows/utf16_windows.h"

namespace tarnview::collectors {
namespace {

using ::testing::MatchesRegex;
using ::testing::Not;

std::string ownUserName() {
  wchar_t name[256];
  DWORD size = 256;
  return GetUserNameW(name, &size) ? platform::toUtf8(name) : "";
}

// No PowerShell answers here: what the scan shows comes from the system itself.
TEST(HostRecordsWindows, TheSystemsOwnRecordsFillTheFacts) {
  const auto records = hostRecordsFromSystem();
  ASSERT_TRUE(records.has_value()) << records.error().text();
  // The pattern has to match the whole text, hence the ".*" on both sides.
  EXPECT_THAT(records->Caption, MatchesRegex(".*Windows.*"));
  EXPECT_THAT(records->Version, MatchesRegex("\\d+\\.\\d+\\.\\d+"));
  EXPECT_EQ(records->User, ownUserName());

  const SysInfo info = CollectSysInfo();
  EXPECT_EQ(info.OSVersion, platformFactsOf(*records).OSVersion);
  EXPECT_THAT(info.OSVersion, Not(MatchesRegex("Microsoft .*")));
  EXPECT_EQ(info.ConsoleUser, ownUserName());
}

}  // namespace
}  // namespace tarnview::collectors
