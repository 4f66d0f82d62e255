#include "collectors/process/process_modules_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "collectors/process/module_listing.h"
#include "platform/windows/utf16_windows.h"
#include "testsupport/fake_tool.h"
#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

std::string ownExecutable() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return platform::toUtf8(path);
}

TEST(ProcessModulesWindows, ListsTheFullPathsOfAProcesssModulesInLoadOrder) {
  LookSchedule schedule(std::chrono::seconds(30), 1);
  const auto modules = processModules(GetCurrentProcessId(), schedule, schedule.end());
  ASSERT_TRUE(modules.has_value()) << modules.error().text();
  ASSERT_FALSE(modules->paths.empty());
  // The loader lists the executable first.
  EXPECT_EQ(modules->paths.front(), ownExecutable());
  EXPECT_THAT(modules->paths, Contains(EndsWith("\\ntdll.dll")));
  EXPECT_FALSE(modules->cut);
}

TEST(ProcessModulesWindows, AProcessThatDoesNotExistIsItsOwnFailureNamingIt) {
  LookSchedule schedule(std::chrono::seconds(30), 1);
  // Process ids are multiples of four.
  const auto modules = processModules(0x7FFFFFF1, schedule, schedule.end());
  ASSERT_FALSE(modules.has_value());
  EXPECT_THAT(modules.error().text(), HasSubstr("modules of process 2147483633: "));
  // A gone process is its own failure, not the interface's: no tool is started for it.
  EXPECT_TRUE(isProcessOwnFailure(modules.error())) << modules.error().text();
}

// The program makes the last entry of its own module list lead back to the first; the system's
// listing never ends on it under Wine. Ours ends at once, with each module once, and says that
// the list was cut.
TEST(ProcessModulesWindows, AModuleListLeadingBackIntoItselfEndsCut) {
  testsupport::TempDir dir;
  const std::string path = dir.path("looped_loader.exe");
  testsupport::KillableChild looped =
      testsupport::startProgramCopy("looped_loader.exe", path, {}, "looped");
  const auto start = std::chrono::steady_clock::now();
  LookSchedule schedule(std::chrono::seconds(60), 1);
  const ModuleListing listing = listModules({looped.pid()}, schedule);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(listing.lookedInto, 1u);
  EXPECT_THAT(listing.cut, ElementsAre(looped.pid()));
  ASSERT_TRUE(listing.modules.contains(looped.pid()));
  const std::vector<std::string>& paths = listing.modules.at(looped.pid());
  EXPECT_EQ(paths.front(), path);
  EXPECT_THAT(paths, Contains(EndsWith("\\ntdll.dll")));
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size());
}

}  // namespace
}  // namespace tarnview::collectors
