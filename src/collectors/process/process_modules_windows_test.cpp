#include "collectors/process/process_modules_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/windows/utf16_windows.h"

namespace tarnview::collectors {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

std::string ownExecutable() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return platform::toUtf8(path);
}

TEST(ProcessModulesWindows, ListsTheFullPathsOfAProcesssModules) {
  const auto paths = processModulePaths(GetCurrentProcessId());
  ASSERT_TRUE(paths.has_value()) << paths.error().text();
  EXPECT_THAT(*paths, Contains(ownExecutable()));
  EXPECT_THAT(*paths, Contains(::testing::EndsWith("\\ntdll.dll")));
}

TEST(ProcessModulesWindows, AProcessThatDoesNotExistIsAnErrorNamingIt) {
  // Process ids are multiples of four.
  const auto paths = processModulePaths(0x7FFFFFF1);
  ASSERT_FALSE(paths.has_value());
  EXPECT_THAT(paths.error().text(), HasSubstr("modules of process 2147483633: "));
  // A gone process is its own failure, not the interface's: no tool is started for it.
  EXPECT_TRUE(isProcessOwnFailure(paths.error())) << paths.error().text();
}

}  // namespace
}  // namespace tarnview::collectors
